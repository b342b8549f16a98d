/*
 * Makes a QML root object in two asynchronous stages: the component loads its URL asynchronously,
 * and once it is ready its objects are created through a NotifyingIncubator whose completion
 * callback queues incubated(). Status changes, the queued check for an already-loaded type and
 * finishNow all lead into componentStatusChanged, which starts an incubation only while none
 * exists. finishNow can swap a still-loading component for a synchronous one and force the
 * incubation to complete. The outcome reaches listeners through created or failed.
 */
#include "incubated_root.h"

#include "utils/notifying_incubator.h"

#include <QQmlComponent>
#include <QQmlEngine>

#include <functional>

namespace {

// Each error's text goes on a line of its own; an empty list gives an empty string.
QString describe(const QList<QQmlError>& errors) {
    QStringList lines;
    for (const QQmlError& e : errors)
        lines << e.toString();
    return lines.join(u'\n');
}

} // namespace

IncubatedRoot::IncubatedRoot(QQmlEngine* engine, const QUrl& url, QObject* parent)
    : QObject(parent)
    , engine_(engine)
    , url_(url)
    , component_(std::make_unique<QQmlComponent>(engine)) {
    connect(component_.get(), &QQmlComponent::statusChanged, this,
            &IncubatedRoot::componentStatusChanged);
    component_->loadUrl(url, QQmlComponent::Asynchronous);
    // A type already loaded is there at once, without a change of status.
    if (!component_->isLoading())
        QMetaObject::invokeMethod(this, &IncubatedRoot::componentStatusChanged,
                                  Qt::QueuedConnection);
}

IncubatedRoot::~IncubatedRoot() {
    // An incubation still under way ends with its objects.
    if (incubator_)
        incubator_->clear();
}

void IncubatedRoot::componentStatusChanged() {
    // The incubator check keeps a later status change or the queued call from starting a second
    // incubation.
    if (incubator_ || component_->isLoading())
        return;
    if (component_->isError()) {
        const QString errors = describe(component_->errors());
        // Queued, so failed is emitted from a turn of the event loop of its own, as the header
        // promises for created.
        QMetaObject::invokeMethod(
            this, [this, errors] { emit failed(errors); }, Qt::QueuedConnection);
        return;
    }
    if (component_->isReady())
        incubate();
}

void IncubatedRoot::incubate() {
    incubator_ = std::make_unique<NotifyingIncubator>([this] {
        QMetaObject::invokeMethod(this, &IncubatedRoot::incubated, Qt::QueuedConnection);
    });
    component_->create(*incubator_);
}

void IncubatedRoot::finishNow() {
    if (!incubator_ && component_->isLoading()) {
        // A synchronous load of the same address waits for the loader thread's work on it.
        component_ = std::make_unique<QQmlComponent>(engine_, url_);
        if (component_->isReady())
            incubate();
        else
            componentStatusChanged();
    }
    if (incubator_ && incubator_->isLoading())
        incubator_->forceCompletion();
}

void IncubatedRoot::incubated() {
    if (incubator_->isError()) {
        emit failed(describe(incubator_->errors()));
        return;
    }
    // object_ takes ownership, so the root is deleted with this object.
    object_.reset(incubator_->object());
    emit created(object_.get());
}
