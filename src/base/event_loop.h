#pragma once

// Which event loop the application is made with. Qt's own costs less than
// GLib's at every pass, and GLib's wakes itself (an eventfd written and read)
// each time a descriptor notifier is switched on or off, which the serial
// line does twice a poll. A program without windows has nothing that needs
// GLib's loop (GTK's dialogs do).
namespace eventloop
{

// Sets QT_NO_GLIB while the application is made, unless the caller set it;
// unset again by done() or when it goes, so that a child process starts as
// it would have.
class QtLoopWhileMade
{
public:
    QtLoopWhileMade();
    ~QtLoopWhileMade() { done(); }
    QtLoopWhileMade(const QtLoopWhileMade &) = delete;
    QtLoopWhileMade &operator=(const QtLoopWhileMade &) = delete;
    void done();

private:
    bool m_set = false;
};

} // namespace eventloop
