#include "screens/viewer_screen/prepared_viewer_page.h"

#include "screens/page_navigation.h"
#include "utils/notifying_incubator.h"

#include <QDebug>
#include <QQmlComponent>
#include <QQuickItem>

PreparedViewerPage::PreparedViewerPage(PageNavigation& navigation, QQmlComponent* page,
                                       ViewerScreen screen, QObject* parent)
    : QObject(parent)
    , navigation_(navigation)
    , page_(page)
    , screen_(std::move(screen)) {
    if (page_)
        connect(page_, &QQmlComponent::statusChanged, this, [this] {
            if (started_)
                incubate();
        });
}

PreparedViewerPage::~PreparedViewerPage() {
    // Objects still being made end with the incubation; a made page not pushed is ours.
    if (incubator_ && incubator_->isLoading())
        incubator_->clear();
    delete item_.data();
}

void PreparedViewerPage::start() {
    if (started_)
        return;
    started_ = true;
    incubate();
}

void PreparedViewerPage::incubate() {
    if (begun_ || !page_ || !page_->isReady() || !navigation_.hasContext())
        return;
    begun_ = true;
    // Until the page adopts it, the state is ours.
    auto* state = new ViewerScreenState(screen_, this);
    state_ = state;
    QJSEngine::setObjectOwnership(state, QJSEngine::CppOwnership);
    state->madeAhead();
    QVariantMap properties;
    properties.insert(QStringLiteral("screenState"), QVariant::fromValue(state));
    incubator_ = std::make_unique<NotifyingIncubator>([this] {
        QMetaObject::invokeMethod(this, &PreparedViewerPage::incubated, Qt::QueuedConnection);
    });
    incubator_->setInitialProperties(properties);
    page_->create(*incubator_);
}

void PreparedViewerPage::incubated() {
    if (!incubator_ || incubator_->isLoading())
        return;
    // Taken once: the incubator lets go of what it made.
    const std::unique_ptr<NotifyingIncubator> done = std::move(incubator_);
    if (done->isError()) {
        QStringList lines;
        for (const QQmlError& e : done->errors())
            lines << e.toString();
        qWarning().noquote() << lines.join(u'\n');
        return;
    }
    QObject* object = done->object();
    item_ = qobject_cast<QQuickItem*>(object);
    if (!item_) {
        delete object;
        return;
    }
    item_->setParent(this);
    // Hidden beside the stack's pages, the list makes its first rows in a frame of its own (made
    // here, in slices, the rows of an item view would be made in slices too, all of them while
    // none has its height).
    navigation_.holdItem(item_);
}

bool PreparedViewerPage::push() {
    start();
    if (incubator_ && incubator_->isLoading())
        incubator_->forceCompletion();
    incubated();
    if (!item_ || !navigation_.pushItem(item_))
        return false;
    item_ = nullptr;
    if (state_)
        state_->pushed();
    return true;
}
