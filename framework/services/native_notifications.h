#pragma once
// Local notifications through the maker's Android notification plug-in: a
// chained request builder handed over as one JSON text, the static facade and
// a scene component that schedules one localized reminder for the next day.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/app.h"
#include "engine/core/component.h"
#include "engine/time/date_time.h"

namespace engine::android {
class JavaClass;
}

namespace Zell {

class NativeNotifications {
public:
    class Builder {
    public:
        static constexpr const char* defaultBackgroundName = "zell_style_1";
        static constexpr const char* defaultSmallIconName = "ic_notify_small_gamepad";
        static constexpr const char* defaultStyleName = "zell_notification_default";

        Builder() = default;
        [[deprecated("give the id")]] Builder(const std::string& title, const std::string& message);
        Builder(int id, std::string title, std::string message, bool custom = false);

        Builder& DelayMillis(int64_t delay);
        Builder& DelaySeconds(double delay);
        // A local date-time.
        Builder& TargetTime(const engine::DateTime& time);
        // The next such weekday (Sunday 0) at hours:minutes plus one minute; a time
        // already past today takes that weekday next week.
        Builder& TargetTime(int day, int hours, int minutes);
        Builder& RepeatMillis(int64_t ms);
        Builder& RepeatSeconds(int64_t s);
        Builder& RepeatDays(int64_t days);
        Builder& OpenIntent(const std::string& text);
        Builder& Sound(bool on);
        Builder& VisibleIcon(bool on);
        Builder& OpenUrl(const std::string& address);
        Builder& Background(const std::string& name);
        Builder& SmallIcon(const std::string& name);
        Builder& StyleType(const std::string& name);
        [[deprecated("name the style")]] Builder& StyleType(int) { return *this; }

        // True when the request reached the platform.
        bool Build();
        std::string ToJson() const;

        void Fields(engine::FieldVisitor& v);

        int id = -1;
        std::string title;
        std::string message;
        int64_t targetTime = 0;
        int64_t repeatRate = 0;
        std::string intentInfo;
        int sound = 1;
        int visibleIcon = 1;
        std::string url;
        std::string backgroundName = defaultBackgroundName;
        std::string smallIconName = defaultSmallIconName;
        std::string styleName = defaultStyleName;
        bool isCustomNotification = false;
    };

    static int RandomId();

    static void CancelById(int id);
    static void CancelAllNotifications();
    static void CancelObsoleteNotifications();
    static void RestorePausedNotifications();
    static std::optional<std::string> GetLaunchIntent();
    static std::optional<std::string> GetAllNotifications();
    [[deprecated("use Builder")]] static void Notify(const std::string& title, const std::string& message,
                                                     int64_t delay, int64_t repeatRate = 0,
                                                     const std::string& intentInfo = "", bool sound = true,
                                                     bool vibrate = true, const std::string& url = "",
                                                     const std::string& backgroundName = "");

    // Debug menu pieces: the info line, and the test request ("Test Push").
    static void AddActiveNotificationInfoToHiddenMenu(std::string& info);
    static void SendTestPush();
};

class INativeNotification {
public:
    virtual ~INativeNotification() = default;
    virtual void CancelById(int id) = 0;
    virtual void CancelAllNotifications() = 0;
    virtual void RestorePausedNotifications() = 0;
    virtual std::optional<std::string> GetLaunchIntent() = 0;
    virtual std::optional<std::string> GetAllNotifications() = 0;
    virtual void CancelObsoleteNotifications() = 0;
    // True when the platform took the request.
    virtual bool InitNotification(const NativeNotifications::Builder& builder) = 0;
};

class AndroidNotification : public INativeNotification {
public:
    static constexpr const char* native_android_class_name = "com.zellplugins.notification.Notification";

    void CancelById(int id) override;
    void CancelAllNotifications() override;
    void RestorePausedNotifications() override;
    std::optional<std::string> GetLaunchIntent() override;
    std::optional<std::string> GetAllNotifications() override;
    void CancelObsoleteNotifications() override;
    bool InitNotification(const NativeNotifications::Builder& builder) override;

    bool valid_class = true;

private:
    template <class R, class... Args>
    std::optional<R> CallNative(const char* method, Args&&... args);
};

class NotSupportedNotification : public INativeNotification {
public:
    void CancelById(int) override {}
    void CancelAllNotifications() override {}
    void RestorePausedNotifications() override {}
    std::optional<std::string> GetLaunchIntent() override { return std::nullopt; }
    std::optional<std::string> GetAllNotifications() override { return std::nullopt; }
    void CancelObsoleteNotifications() override {}
    bool InitNotification(const NativeNotifications::Builder&) override { return false; }
};

// Schedules one localized notification for the next day, 3 s after it is created.
class NotificationBuilder : public engine::Behaviour {
public:
    struct LocalizedNotify {
        engine::SystemLanguage lang = engine::SystemLanguage::English;
        std::string title;
        std::string message;
        void Fields(engine::FieldVisitor& v);
    };

    void Build();
    const LocalizedNotify* SelectText(engine::SystemLanguage lang) const;
    // Where a drawn id of a repeating request is kept across starts.
    std::string DrawnIdKey() const;

    void Fields(engine::FieldVisitor& v) override;

    bool awakeBuild = true;
    // targetTime: minutes after midnight of the next day.
    NativeNotifications::Builder info;
    std::vector<LocalizedNotify> localizedText;

protected:
    void Awake() override;

private:
    // Build() on copies, so a delayed build outlives the component's scene.
    static void BuildFrom(NativeNotifications::Builder& info, const std::vector<LocalizedNotify>& texts,
                          const std::string& idKey);
};

}  // namespace Zell
