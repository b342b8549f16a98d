#pragma once

#include "kavorind_engine.h"

#include <memory>
#include <string>
#include <vector>

// The engine's project description: the folder the engine loads the application from and the
// application's entry-point arguments. Immutable, so copies share one description.
class EngineProject {
public:
    // `folder` is UTF-8; a relative one is taken from the program's folder.
    EngineProject(const std::string& folder, const std::vector<std::string>& arguments) {
        std::vector<const char*> pointers;
        pointers.reserve(arguments.size());
        for (const auto& argument : arguments)
            pointers.push_back(argument.c_str());
        project.reset(KavorindProjectCreate(folder.c_str(), pointers.size(), pointers.data()),
                      KavorindProjectDestroy);
    }

    KavorindProjectRef get() const { return project.get(); }

private:
    std::shared_ptr<KavorindProject> project;
};

struct ViewControllerDeleter {
    void operator()(KavorindViewController* controller) const {
        KavorindViewControllerDestroy(controller);
    }
};
// An owned view controller: deleting it stops the engine.
using ViewControllerPtr = std::unique_ptr<KavorindViewController, ViewControllerDeleter>;
