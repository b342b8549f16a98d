#pragma once

#include <QCoreApplication>
#include <QJSEngine>
#include <QObject>

#include <memory>
#include <type_traits>
#include <typeindex>
#include <unordered_map>

// Owns the application's state holders. Each holder is created on its first look-up and lives
// until the application ends; QML reaches the same instances as singletons.
class AppState {
public:
    template <typename T> static T* get() {
        // A holder that QML could construct itself would be a second instance.
        static_assert(!std::is_default_constructible_v<T>,
                      "a holder's default constructor must be private (KAVORIND_QML_HOLDER)");
        auto& slot = holders()[std::type_index(typeid(T))];
        if (!slot) {
            auto* holder = new T();
            // Destroyed with the application object, on the UI thread, before Qt is gone.
            if (QCoreApplication::instance())
                holder->setParent(QCoreApplication::instance());
            slot = holder;
        }
        return static_cast<T*>(slot);
    }

    // True when the holder of type T has been created.
    template <typename T> static bool has() {
        return holders().count(std::type_index(typeid(T))) > 0;
    }

private:
    static std::unordered_map<std::type_index, QObject*>& holders();
};

// For a holder class: lets QML look it up as a singleton that is the AppState's instance. The
// holder declares a private default constructor, which AppState (a friend) uses; tests construct
// holders through a public constructor with explicit dependencies.
#define KAVORIND_QML_HOLDER(T)                                                                     \
    friend class AppState;                                                                         \
                                                                                                   \
public:                                                                                            \
    static T* create(QQmlEngine*, QJSEngine*) {                                                    \
        T* instance = AppState::get<T>();                                                          \
        QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);                          \
        return instance;                                                                           \
    }                                                                                              \
                                                                                                   \
private:
