#pragma once

#include <QObject>

class AnnotationsProvider;
class AuthProvider;
class DatabaseProvider;
class FoldersProvider;
class Messenger;
class PageNavigation;
class SecureStore;
class SettingsProvider;
class ViewerMarks;
namespace service {
class ServiceClient;
}

// What the application gives its screens: the holders, the service client, the secure store,
// the transient messages, the navigator and the viewer's provision marks. The application object
// owns all of it and hands this set to the QML engine (QmlInstances); a screen's state object
// that QML creates finds it through its engine (of()), a test gives a screen its parts directly.
class ScreenServices : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    SecureStore* store = nullptr;
    service::ServiceClient* client = nullptr;
    Messenger* messenger = nullptr;
    PageNavigation* navigation = nullptr;
    SettingsProvider* settings = nullptr;
    AuthProvider* auth = nullptr;
    DatabaseProvider* database = nullptr;
    AnnotationsProvider* annotations = nullptr;
    FoldersProvider* folders = nullptr;
    ViewerMarks* marks = nullptr;

    // The set handed to the engine of qmlObject, an object that QML created; nullptr, with a
    // warning, when its engine was given none (the screen then does nothing).
    static const ScreenServices* of(const QObject* qmlObject);
};
