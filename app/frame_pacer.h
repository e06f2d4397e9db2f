#pragma once
// When the window program starts its next frame. A present that waits for
// the display's vertical sync paces the loop by itself; otherwise (no vsync
// offered, a vsync that turns out not to wait, a frame not presented) the
// loop sleeps to fixed deadlines that advance by one period, so the rate
// does not drift, and a stall restarts the deadlines instead of racing to
// catch up.
class FramePacer {
public:
    // `vsyncOffered`: the renderer claims to wait for vsync at `refreshPeriod`.
    FramePacer(double period, bool vsyncOffered, double refreshPeriod);

    // Called once a frame's work is done at `now` (seconds on a steady clock);
    // returns how long to wait before the next frame starts (0: none).
    double AfterFrame(double now, bool presented);

    bool PacedByVsync() const { return m_Vsync; }
    // True once, when the probe found that presents do not wait.
    bool TakeVsyncDropped();

    static constexpr int kProbeFrames = 30;

private:
    double m_Period;
    double m_RefreshPeriod;
    bool m_Vsync;
    bool m_Dropped = false;
    bool m_Started = false;
    bool m_LastByVsync = false;
    double m_Deadline = 0;
    // Vsync probe: presented frames in a row and when the run of them began.
    int m_Probed = 0;
    double m_ProbeStart = 0;
};
