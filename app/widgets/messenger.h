#pragma once

#include "utils/qml_instances.h"

#include <QColor>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QTimer>

#include <deque>
#include <functional>
#include <optional>

// The transient messages at the bottom of the window, one at a time in the order they are shown.
// A message lasts 4 seconds unless told otherwise; one that carries an action stays until the
// action is used, it is dismissed or messages are cleared, also over the next screen.
// QML reaches it as the singleton "Messenger".
class Messenger : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    KAVORIND_QML_INSTANCE(Messenger)
    Q_PROPERTY(bool visible READ visible NOTIFY currentChanged)
    Q_PROPERTY(QString text READ text NOTIFY currentChanged)
    Q_PROPERTY(QColor color READ color NOTIFY currentChanged)
    Q_PROPERTY(QString actionLabel READ actionLabel NOTIFY currentChanged)
    Q_PROPERTY(QColor actionColor READ actionColor NOTIFY currentChanged)
    // The current message shows a small spinner before its text (work under way).
    Q_PROPERTY(bool busy READ busy NOTIFY currentChanged)
    Q_PROPERTY(int serial READ serial NOTIFY currentChanged)
public:
    explicit Messenger(QObject* parent);

    struct Message {
        QString text;
        QColor color; // invalid: the theme's default
        int durationMs = 4000;
        QString actionLabel;
        std::function<void()> action;
        QColor actionColor; // invalid: white
        bool busy = false;  // a small spinner before the text
    };

    static QColor successColor() { return QColor(0xFF4CAF50); } // green
    static QColor failureColor() { return QColor(0xFFF44336); } // red

    void show(Message message);
    Q_INVOKABLE void showText(const QString& text, const QColor& color = QColor(),
                              int durationMs = 4000);
    Q_INVOKABLE void showSuccess(const QString& text) { showText(text, successColor()); }
    Q_INVOKABLE void showFailure(const QString& text) { showText(text, failureColor()); }
    // A message with a small spinner before its text, for work under way.
    Q_INVOKABLE void showBusy(const QString& text, int durationMs = 4000);
    // Closes the current message; the next waiting one shows.
    Q_INVOKABLE void hideCurrent();
    // Closes the current message and drops every waiting one.
    Q_INVOKABLE void clear();
    Q_INVOKABLE void triggerAction();

    bool visible() const { return current_.has_value(); }
    QString text() const { return current_ ? current_->text : QString(); }
    QColor color() const { return current_ ? current_->color : QColor(); }
    QString actionLabel() const { return current_ ? current_->actionLabel : QString(); }
    QColor actionColor() const { return current_ ? current_->actionColor : QColor(); }
    bool busy() const { return current_ && current_->busy; }
    int serial() const { return serial_; }
    int pendingCount() const { return int(queue_.size()); }

signals:
    void currentChanged();

private:
    void showNext();

    std::optional<Message> current_;
    std::deque<Message> queue_;
    QTimer timer_;
    int serial_ = 0;
};
