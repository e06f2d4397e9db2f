/*
 * Returns the wait before each frame: zero while vsync paces the loop, else the time left to a
 * deadline that moves on by one period.
 */
#include "app/frame_pacer.h"

#include <algorithm>

FramePacer::FramePacer(double period, bool vsyncOffered, double refreshPeriod)
    : m_Period(period), m_RefreshPeriod(refreshPeriod > 0 ? refreshPeriod : period), m_Vsync(vsyncOffered) {}

bool FramePacer::TakeVsyncDropped() {
    const bool dropped = m_Dropped;
    m_Dropped = false;
    return dropped;
}

double FramePacer::AfterFrame(double now, bool presented) {
    if (m_Vsync && presented) {
        // 30 presents span 29 intervals; at 60 Hz an average under 12.5 ms switches vsync off for
        // good.
        if (m_Probed < kProbeFrames) {
            if (m_Probed == 0) m_ProbeStart = now;
            ++m_Probed;
            // Presents that return far faster than the refresh do not wait for it.
            if (m_Probed == kProbeFrames &&
                (now - m_ProbeStart) / (kProbeFrames - 1) < 0.75 * m_RefreshPeriod) {
                m_Vsync = false;
                m_Dropped = true;
            }
        }
        if (m_Vsync) {
            m_LastByVsync = true;
            return 0;
        }
    } else if (m_Vsync && m_Probed < kProbeFrames) {
        m_Probed = 0;  // the probe needs presents in a row
    }
    if (!m_Started || m_LastByVsync) {
        m_Started = true;
        m_LastByVsync = false;
        m_Deadline = now + m_Period;
        return m_Period;
    }
    m_Deadline += m_Period;
    // With a 16 ms period, a deadline 50 ms behind is reset to now, while one 10 ms behind is kept
    // and caught up; both wait 0.
    if (m_Deadline < now - m_Period) m_Deadline = now;
    return std::max(0.0, m_Deadline - now);
}
