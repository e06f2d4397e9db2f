#pragma once
// Install referrer client stand-in: one asynchronous answer per query, on a worker thread.
#include <functional>
#include <string>

namespace engine::referrer {

struct Result {
    bool ok = false;
    std::string referrer;
    std::string error;
};

class Client {
public:
    static void Query(std::function<void(const Result&)> callback);
    // The answer later queries give (default: ok, "utm_medium=organic").
    static void SetAnswer(Result result);
};

}  // namespace engine::referrer
