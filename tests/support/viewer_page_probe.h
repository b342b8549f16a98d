#pragma once

class QQuickItem;
class QQuickWindow;

// What a test sees of the viewer's page shown in a window: its row list and the rows the list has
// built, and where they stand.
class ViewerPageProbe {
public:
    explicit ViewerPageProbe(QQuickWindow* window)
        : window_(window) {}

    // The row list of the page shown; nullptr when none is.
    QQuickItem* rowList() const;
    // The row's item while the list has it built, else nullptr.
    QQuickItem* builtRow(int index) const;
    // The row's top relative to the top of the visible list.
    double topOnScreen(QQuickItem* row) const;
    // The page is shown, its list laid out and its entrance over.
    bool entered() const;
    // The list shows its first row at the top (below its padding).
    bool atTop() const;
    // The row is built and at the very top of the list (the first row too: above the padding, where
    // a scroll to it takes it), or as close to it as the list's end allows.
    bool rowAtTop(int index) const;

private:
    QQuickWindow* window_;
};
