#pragma once

class QmlInstances;

// Transitional: the instances of the running application object, for code that is not yet given
// them. It goes once every screen takes its dependencies.
class AppState {
public:
    template <typename T> static T* get();
    template <typename T> static bool has() { return get<T>() != nullptr; }

    static void install(const QmlInstances* instances);
    static void uninstall(const QmlInstances* instances);
    static const QmlInstances* instances();
};

#include "utils/qml_instances.h"

template <typename T> T* AppState::get() {
    const QmlInstances* set = instances();
    return set ? set->find<T>() : nullptr;
}
