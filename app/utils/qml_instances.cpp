/*
 * Keeps a per-owner table from meta-object to instance, and copies it into a QmlInstances that
 * becomes a direct child of a QML engine. Lookups from QML singletons or QML-created objects find
 * that child through the engine. give() and find() fill and read the owner's table. provideTo()
 * must run before QML first reaches a singleton; otherwise singletonOf raises an engine error
 * instead.
 */
#include "utils/qml_instances.h"

#include <QJSEngine>
#include <QQmlEngine>

void QmlInstances::put(const QMetaObject* type, QObject* instance) {
    // Storing a QPointer means an instance destroyed later reads back as null instead of dangling;
    // giving the same type twice keeps the last.
    instances_.insert(type, instance);
}

QObject* QmlInstances::get(const QMetaObject* type) const {
    // Null both for a type never given and for an instance since destroyed.
    return instances_.value(type).data();
}

void QmlInstances::provideTo(QQmlEngine* engine) const {
    if (!engine)
        return;
    // Only a direct child counts, so a QmlInstances owned deeper in the engine's object tree is
    // never mistaken for the engine's set.
    auto* set = engine->findChild<QmlInstances*>(QString(), Qt::FindDirectChildrenOnly);
    if (!set)
        set = new QmlInstances(engine);
    // Entries are merged key by key, so types given earlier by another set and not named here
    // stay.
    for (auto it = instances_.cbegin(); it != instances_.cend(); ++it)
        set->instances_.insert(it.key(), it.value());
}

const QmlInstances* QmlInstances::of(const QQmlEngine* engine) {
    if (!engine)
        return nullptr;
    return engine->findChild<QmlInstances*>(QString(), Qt::FindDirectChildrenOnly);
}

QQmlEngine* QmlInstances::engineOf(const QObject* object) {
    return object ? qmlEngine(object) : nullptr;
}

QObject* QmlInstances::singletonOf(QQmlEngine* engine, const QMetaObject* type) {
    const QmlInstances* set = of(engine);
    QObject* instance = set ? set->get(type) : nullptr;
    if (!instance) {
        if (engine)
            engine->throwError(QStringLiteral("%1 was not given to this engine")
                                   .arg(QString::fromLatin1(type->className())));
        return nullptr;
    }
    // Without C++ ownership the JS engine could delete the object when it collects the singleton
    // wrapper, though its owner still holds it.
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}
