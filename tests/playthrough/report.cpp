/*
 * Renders a finished PlayResult twice, as a fixed-width text table and as an HTML page, without
 * changing it. Both walk the visits in the order they were played and share the helpers for
 * numbers and scene names, so a visit reads the same in either. The page refers to the screenshots
 * by bare file name, so it only shows them when it is written to the folder that holds them.
 * Names, failures and log lines pass through HtmlEscape on their way into the page, while the text
 * table takes them as they are.
 */
#include "tests/playthrough/report.h"

#include <cstdio>
#include <fstream>

namespace playthrough {

namespace {

// One decimal for every time shown, so 12.34 becomes "12.3".
std::string Fixed(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    return text;
}

// A first visit shows the bare scene name and later ones their number: "Map", then "Map #2".
std::string Name(const VisitRecord& v) {
    return v.scene + (v.visit > 1 ? " #" + std::to_string(v.visit) : "");
}

}  // namespace

std::string HtmlEscape(const std::string& text) {
    std::string out;
    // Each input byte is looked at once, so the ampersand of an entity just added is not escaped
    // again: a<b&c becomes a&lt;b&amp;c. Bytes of UTF-8 characters match no case and pass through
    // unchanged. Single quotes also stay, so attributes built from the result must use double
    // quotes, as the img tags below do.
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string SummaryTable(const PlayResult& r) {
    std::string out;
    char line[256];
    // The column widths here must match those of the row format in the loop, or the headings drift
    // away from their numbers.
    std::snprintf(line, sizeof line, "%-4s %-44s %8s %7s %6s %7s %5s %6s  %s\n", "#", "scene", "seconds", "frames",
                  "coins", "tickets", "warn", "errors", "end");
    out += line;
    for (size_t i = 0; i < r.visits.size(); ++i) {
        const VisitRecord& v = r.visits[i];
        // Coins and tickets are shown as the change over the visit, with a sign: 10 in and 25 out
        // prints +15, no change prints +0. The widths are minimums, so a name longer than 44
        // characters pushes its row to the right.
        std::snprintf(line, sizeof line, "%-4zu %-44s %8s %7ld %+6d %+7d %5zu %6zu  %s\n", i + 1,
                      (Name(v) + (v.afterRestart ? " (restarted)" : "")).c_str(), Fixed(v.seconds).c_str(), v.frames,
                      v.coinsOut - v.coinsIn, v.ticketsOut - v.ticketsIn, v.warnings.size(), v.errors.size(),
                      v.reachedEnd ? "yes" : "NO");
        out += line;
    }
    // played is a set, so a scene visited three times adds three to the visits and one to the
    // scenes.
    out += std::to_string(r.visits.size()) + " scene visits, " + std::to_string(r.played.size()) + " scenes, " +
           Fixed(r.seconds) + " s of game time, " + std::to_string(r.frames) + " frames; wallet " +
           std::to_string(r.coins) + " coins, " + std::to_string(r.tickets) + " tickets; " +
           std::to_string(r.errorLines) + " error lines\n";
    if (!r.unplayed.empty()) {
        out += "not played (a rest ran out first, or the run stopped):";
        for (auto& scene : r.unplayed) out += " " + scene;
        out += "\n";
    }
    out += r.ok ? "play-through complete\n" : "play-through FAILED: " + r.failure + "\n";
    return out;
}

bool WriteContactSheet(const PlayResult& r, const std::filesystem::path& folder) {
    std::ofstream html(folder / "index.html", std::ios::trunc);
    html << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Play-through</title><style>"
            "body{font-family:sans-serif;background:#222;color:#eee}"
            "table{border-collapse:collapse}td{vertical-align:top;padding:6px;border-bottom:1px solid #555}"
            "img{width:320px;margin-right:4px}.bad{color:#f66}.warn{color:#fc6}pre{white-space:pre-wrap;"
            "max-width:420px;font-size:11px;margin:2px 0}</style></head><body>\n";
    // Unlike the table, the page shows the wallet at both ends of each visit instead of the
    // difference, so a jump between two visits can be seen.
    html << "<h1>Play-through</h1><p>" << HtmlEscape(r.ok ? "Complete" : "FAILED: " + r.failure) << "<br>"
         << r.visits.size() << " scene visits, " << r.played.size() << " scenes, " << Fixed(r.seconds)
         << " s of game time, " << r.frames << " frames; wallet " << r.coins << " coins, " << r.tickets
         << " tickets</p>\n";
    if (!r.unplayed.empty()) {
        html << "<p class=\"warn\">Not played:";
        for (auto& scene : r.unplayed) html << " " << HtmlEscape(scene);
        html << "</p>\n";
    }
    html << "<table>\n";
    for (size_t i = 0; i < r.visits.size(); ++i) {
        const VisitRecord& v = r.visits[i];
        html << "<tr><td><b>" << HtmlEscape(Name(v)) << "</b><br>" << Fixed(v.seconds) << " s, " << v.frames
             << " frames<br>coins " << v.coinsIn << " &rarr; " << v.coinsOut << "<br>tickets " << v.ticketsIn
             << " &rarr; " << v.ticketsOut << (v.afterRestart ? "<br>after the restart" : "");
        if (!v.failure.empty()) html << "<br><span class=\"bad\">" << HtmlEscape(v.failure) << "</span>";
        html << "</td><td>";
        for (auto& shot : v.shots) html << "<img src=\"" << HtmlEscape(shot) << "\" alt=\"" << HtmlEscape(shot) << "\">";
        html << "</td><td>";
        for (auto& e : v.errors) html << "<pre class=\"bad\">" << HtmlEscape(e) << "</pre>";
        // Warnings are folded away behind their count, while errors stand open above, so a noisy
        // visit does not hide its errors.
        if (!v.warnings.empty()) {
            html << "<details><summary class=\"warn\">" << v.warnings.size() << " warnings</summary>";
            for (auto& w : v.warnings) html << "<pre class=\"warn\">" << HtmlEscape(w) << "</pre>";
            html << "</details>";
        }
        html << "</td></tr>\n";
    }
    html << "</table></body></html>\n";
    // Closing flushes what is still buffered, so the state tested next also covers a write that
    // fails at the very end. A file that never opened leaves the stream failed from the start,
    // which makes the writes above do nothing and the result false.
    html.close();
    return static_cast<bool>(html);
}

}  // namespace playthrough
