/*
 * Splits, searches and replaces text with std::regex. Each public function compiles its pattern on
 * the calling thread, then hands the matching to OnBigStack as a closure that writes into the
 * caller's locals. OnBigStack returns only once that closure has finished, so results need no
 * locking.
 */
#include "engine/formats/regex.h"

#include <pthread.h>

#include <exception>
#include <functional>
#include <regex>

#include "engine/base/exceptions.h"

namespace engine::regex {
namespace {

std::regex Compile(std::string_view pattern) {
    try {
        return std::regex(pattern.begin(), pattern.end(), std::regex::ECMAScript);
    } catch (const std::regex_error& e) {
        throw ArgumentException("Invalid pattern '" + std::string(pattern) + "': " + e.what());
    }
}

// libstdc++'s matcher recurses once per character, so long lines get a
// thread with a stack of their own rather than overflowing the caller's.
constexpr size_t kLongText = 512;
constexpr size_t kBigStack = size_t{1} << 30;

// Adapts a std::function to the signature pthread_create wants. The job is borrowed from
// OnBigStack's frame.
void* RunJob(void* job) {
    (*static_cast<std::function<void()>*>(job))();
    return nullptr;
}

void OnBigStack(size_t textSize, const std::function<void()>& work) {
    if (textSize < kLongText) return work();
    std::exception_ptr error;
    // An exception leaving a thread's start function would end the process, so it is stored here
    // and rethrown on the calling thread.
    std::function<void()> job = [&] {
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
    };
    pthread_attr_t attr;
    pthread_t thread;
    bool started = pthread_attr_init(&attr) == 0 && pthread_attr_setstacksize(&attr, kBigStack) == 0 &&
                   pthread_create(&thread, &attr, RunJob, &job) == 0;
    pthread_attr_destroy(&attr);
    // Without a thread the work still runs, but on the caller's stack.
    if (!started) return work();
    // Joining must come first: the thread uses job and error, which live in this frame.
    pthread_join(thread, nullptr);
    if (error) std::rethrow_exception(error);
}

}  // namespace

// Splitting "a,,b" on "," finds matches at 1 and 2 and yields "a", "" and "b". Text without a
// match comes back as one piece.
std::vector<std::string> Split(std::string_view text, std::string_view pattern) {
    std::regex re = Compile(pattern);
    std::vector<std::string> pieces;
    OnBigStack(text.size(), [&] {
        size_t last = 0;
        for (auto it = std::cregex_iterator(text.data(), text.data() + text.size(), re);
             it != std::cregex_iterator(); ++it) {
            // Positions count from the start of the text, not from the previous match.
            size_t start = static_cast<size_t>(it->position(0));
            size_t length = static_cast<size_t>(it->length(0));
            pieces.emplace_back(text.substr(last, start - last));
            last = start + length;
        }
        pieces.emplace_back(text.substr(last));
    });
    return pieces;
}

bool IsMatch(std::string_view text, std::string_view pattern) {
    std::regex re = Compile(pattern);
    bool found = false;
    OnBigStack(text.size(), [&] { found = std::regex_search(text.begin(), text.end(), re); });
    return found;
}

// Replaces every match; "$1" or "$&" in the replacement expands to matched text.
std::string Replace(std::string_view text, std::string_view pattern, std::string_view replacement) {
    std::regex re = Compile(pattern);
    std::string out;
    OnBigStack(text.size(),
               [&] { out = std::regex_replace(std::string(text), re, std::string(replacement)); });
    return out;
}

}  // namespace engine::regex
