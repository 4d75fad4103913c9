// Idle processing: when the event loop is about to wait after something happened (input, activation,
// a window shown or closed, one of the application's own messages), the idle handler runs with counts
// 0, 1, 2, ... until it reports no more work. Painting alone does not count as something happening,
// so an idle handler that repaints cannot keep the loop busy.
#pragma once

#include <QObject>
#include <functional>

class CIdleProcessor : public QObject {
    Q_OBJECT
public:
    // onIdle(count) answers TRUE while it has more work for a higher count.
    explicit CIdleProcessor(std::function<bool(long)> onIdle, QObject* pParent = nullptr);
    ~CIdleProcessor() override;

    // Watches the event loop from now on.
    void Install();
    // Runs the idle handler by hand until it reports no more work.
    void RunUntilDone();
    // Something happened that update handlers may need to show.
    void MarkPending() { m_bPending = true; }
    bool IsPending() const { return m_bPending; }
    // How many times idle processing has run (for tests of the loop settling).
    long RunCount() const { return m_nRuns; }

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void OnAboutToBlock();

    std::function<bool(long)> m_onIdle;
    bool m_bPending = true;
    bool m_bInIdle = false;
    bool m_bInstalled = false;
    long m_nRuns = 0;
};
