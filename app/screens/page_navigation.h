#pragma once

#include <QString>
#include <QUrl>
#include <QVariantMap>

class QObject;

// What the screens ask of the application's navigator: the named routes and the pages of the
// screens that are built with arguments (the viewer, the summary). Each call returns false when
// it did nothing (no page stack yet, an unknown route).
class PageNavigation {
public:
    virtual ~PageNavigation() = default;

    // The page stack of the root exists.
    virtual bool hasContext() const = 0;
    // The number of pages on the stack (0 without a stack).
    virtual int depth() const = 0;
    // Pushes the named route.
    virtual bool pushNamed(const QString& route) = 0;
    // Pushes the named route and removes every page above the first one.
    virtual bool pushNamedAndRemoveUntilFirst(const QString& route) = 0;
    // Pushes a page of the application module with properties.
    virtual bool pushPage(const QUrl& page, const QVariantMap& properties) = 0;
    // Pushes a page made beforehand by the application's engine; the stack takes it over and
    // ends it once it is removed.
    virtual bool pushItem(QObject* page) = 0;
    // Puts a page made beforehand beside the stack's pages, hidden at a page's size, where it lays
    // itself out before it is pushed. The stack owns it from then on (it ends with the stack).
    virtual bool holdItem(QObject* page) = 0;
    // Replaces the page on top with a page of the application module.
    virtual bool replacePage(const QUrl& page, const QVariantMap& properties) = 0;
    // Removes the page on top (never the first one).
    virtual bool pop() = 0;
    // What owns the state of a page pushed with its properties until the page takes it over (a
    // state whose page never comes is not leaked).
    virtual QObject* pageOwner() = 0;
};
