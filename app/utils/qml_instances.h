#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

class QJSEngine;
class QQmlEngine;

// The objects that their owner (the application object, or a test) hands to one QML engine. A
// QML singleton declared with KAVORIND_QML_INSTANCE(T) is the instance of T handed to its engine
// here: QML never makes one of its own, and an engine that was handed none reports an error
// instead of making a second one. Objects that QML creates (the screens' states) find what they
// were given through their engine the same way.
class QmlInstances : public QObject {
    Q_OBJECT
public:
    explicit QmlInstances(QObject* parent = nullptr)
        : QObject(parent) {}

    // Hands instance out as the instance of T (its class or a base class of it).
    template <typename T> void give(T* instance) { put(&T::staticMetaObject, instance); }
    template <typename T> T* find() const { return static_cast<T*>(get(&T::staticMetaObject)); }

    // Hands every instance of this set to engine (replacing what it had of the same types). The
    // engine keeps its own copy of the set; the instances stay owned by their owner, who keeps
    // them alive as long as the engine.
    void provideTo(QQmlEngine* engine) const;

    // The instance of T handed to engine; nullptr when it has none (or no engine).
    template <typename T> static T* find(const QQmlEngine* engine) {
        const QmlInstances* set = of(engine);
        return set ? set->find<T>() : nullptr;
    }
    // The instance of T handed to the engine of the QML object object (nullptr when it was not
    // created by QML, or its engine has none).
    template <typename T> static T* findFor(const QObject* object) {
        return find<T>(engineOf(object));
    }

    // For KAVORIND_QML_INSTANCE: the instance, owned by C++; a QML error when there is none.
    template <typename T> static T* singleton(QQmlEngine* engine) {
        return static_cast<T*>(singletonOf(engine, &T::staticMetaObject));
    }

private:
    void put(const QMetaObject* type, QObject* instance);
    QObject* get(const QMetaObject* type) const;
    static const QmlInstances* of(const QQmlEngine* engine);
    static QQmlEngine* engineOf(const QObject* object);
    static QObject* singletonOf(QQmlEngine* engine, const QMetaObject* type);

    QHash<const QMetaObject*, QPointer<QObject>> instances_;
};

// In a QObject class declared QML_SINGLETON: QML reaches the instance handed to its engine
// (QmlInstances). The class has no default constructor, so QML cannot make one itself.
#define KAVORIND_QML_INSTANCE(T)                                                                   \
public:                                                                                            \
    static T* create(QQmlEngine* engine, QJSEngine*) {                                             \
        return QmlInstances::singleton<T>(engine);                                                 \
    }                                                                                              \
                                                                                                   \
private:
