/*
 * Builds local notification requests and passes them to the platform object that Platform() picks
 * on first use: the Java bridge on Android, a do-nothing one elsewhere. A request is filled by
 * chained setters, checked in Builder::Build() and sent as JSON text. The Android side switches
 * itself off through valid_class after a missing class or an exception, and a request then counts
 * as not taken. NotificationBuilder works on top of this from scene data, using stored keys to
 * give a repeating request a stable id and to send it once per installation.
 */
#include "framework/services/native_notifications.h"

#include <exception>

#include "engine/android/java.h"
#include "engine/base/log.h"
#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/events/scene_event.h"
#include "engine/formats/json_record.h"
#include "engine/math/random.h"
#include "engine/scene/scene.h"
#include "engine/store/key_value_store.h"
#include "framework/core/delayed_call_handler.h"
#include "framework/core/next_frame_call.h"

namespace Zell {

namespace {

std::unique_ptr<INativeNotification>& Impl() {
    static std::unique_ptr<INativeNotification> impl;
    return impl;
}
// Dropping the object also drops its valid_class state; the next call through Platform() makes a
// new one that tries Java again.
ENGINE_STATIC_RESET([] { Impl().reset(); });

INativeNotification& Platform() {
    auto& impl = Impl();
    if (!impl) {
        if (engine::App::Platform() == engine::RuntimePlatform::Android)
            impl = std::make_unique<AndroidNotification>();
        else
            impl = std::make_unique<NotSupportedNotification>();
    }
    return *impl;
}

constexpr const char* kObsoleteKey = "ObsoleteNotifications";
// Followed by the request id, as in "BuildNotify_742". The key's presence is the mark; its value
// is not read.
constexpr const char* kBuiltPrefix = "BuildNotify_";

}  // namespace

// ---- builder ----

NativeNotifications::Builder::Builder(const std::string& title_, const std::string& message_)
    : id(RandomId()), title(title_), message(message_) {}

NativeNotifications::Builder::Builder(int id_, std::string title_, std::string message_, bool custom)
    : id(id_), title(std::move(title_)), message(std::move(message_)), isCustomNotification(custom) {}

// These names become the keys of the JSON text the plug-in receives, so renaming one changes what
// is sent.
void NativeNotifications::Builder::Fields(engine::FieldVisitor& v) {
    v("id", id);
    v("title", title);
    v("message", message);
    v("targetTime", targetTime);
    v("repeatRate", repeatRate);
    v("intentInfo", intentInfo);
    v("sound", sound);
    v("visibleIcon", visibleIcon);
    v("url", url);
    v("backgroundName", backgroundName);
    v("smallIconName", smallIconName);
    v("styleName", styleName);
    v("isCustomNotification", isCustomNotification);
}

std::string NativeNotifications::Builder::ToJson() const {
    return engine::json::ToJson(*this);
}

NativeNotifications::Builder& NativeNotifications::Builder::DelayMillis(int64_t delay) {
    // Counted from this call, not from Build(), and in UTC milliseconds since the Unix epoch, as
    // in the DateTime overload.
    targetTime = engine::DateTime::UtcNow().UnixMilliseconds() + delay;
    return *this;
}

NativeNotifications::Builder& NativeNotifications::Builder::DelaySeconds(double delay) {
    return DelayMillis(static_cast<int64_t>(delay * 1000.0));
}

NativeNotifications::Builder& NativeNotifications::Builder::TargetTime(const engine::DateTime& time) {
    targetTime = time.ToUniversalTime().UnixMilliseconds();
    return *this;
}

NativeNotifications::Builder& NativeNotifications::Builder::TargetTime(int day, int hours, int minutes) {
    const engine::DateTime today = engine::DateTime::Today();
    // Days until the wanted weekday, 0 to 6. C++ keeps the sign in %, hence the added 7: Monday
    // (1) asked for on a Wednesday (3) gives -2, then 5.
    const int ahead = ((day - static_cast<int>(today.DayOfWeek())) % 7 + 7) % 7;
    engine::DateTime at = today.AddDays(ahead).AddMinutes(1).AddHours(hours).AddMinutes(minutes);
    // When the weekday is today, ahead is 0 and the time may have passed; a time equal to now also
    // moves on a week.
    if (at <= engine::DateTime::Now()) at = at.AddDays(7);
    return TargetTime(at);
}

NativeNotifications::Builder& NativeNotifications::Builder::RepeatMillis(int64_t ms) {
    repeatRate = ms;
    return *this;
}
NativeNotifications::Builder& NativeNotifications::Builder::RepeatSeconds(int64_t s) {
    return RepeatMillis(s * 1000);
}
NativeNotifications::Builder& NativeNotifications::Builder::RepeatDays(int64_t days) {
    // 64-bit arithmetic matters here: 25 days are 2,160,000,000 ms, more than a signed 32-bit int
    // can hold.
    return RepeatMillis(days * 86'400'000);
}
NativeNotifications::Builder& NativeNotifications::Builder::OpenIntent(const std::string& text) {
    intentInfo = text;
    return *this;
}
NativeNotifications::Builder& NativeNotifications::Builder::Sound(bool on) {
    sound = on ? 1 : 0;
    return *this;
}
NativeNotifications::Builder& NativeNotifications::Builder::VisibleIcon(bool on) {
    visibleIcon = on ? 1 : 0;
    return *this;
}
NativeNotifications::Builder& NativeNotifications::Builder::OpenUrl(const std::string& address) {
    url = address;
    return *this;
}
NativeNotifications::Builder& NativeNotifications::Builder::Background(const std::string& name) {
    backgroundName = name;
    return *this;
}
NativeNotifications::Builder& NativeNotifications::Builder::SmallIcon(const std::string& name) {
    smallIconName = name;
    return *this;
}
NativeNotifications::Builder& NativeNotifications::Builder::StyleType(const std::string& name) {
    styleName = name;
    return *this;
}

bool NativeNotifications::Builder::Build() {
    // 0 stands for unset, so a delay or target setter must run before Build().
    if (targetTime == 0) {
        engine::Log::Error("NativeNotifications: Unable to build a notification without target time.");
        return false;
    }
    if (id == -1) id = RandomId();
    const bool taken = Platform().InitNotification(*this);
    if (engine::App::IsDevelopmentBuild())
        engine::Log::Info("Build NativeNotification Id: " + std::to_string(id) + "\nMsg: " + title + " | " + message +
                          "\nTime: " + std::to_string(targetTime) + " Repeat: " + std::to_string(repeatRate) +
                          "\nStyle: " + styleName + "\nBackground: " + backgroundName +
                          "\nSmall Icon: " + smallIconName + "\nIcon: " + std::to_string(visibleIcon) +
                          "\nTarget URL: " + url);
    return taken;
}

// ---- facade ----

int NativeNotifications::RandomId() {
    return engine::Random::Range(50, 1500);
}

void NativeNotifications::CancelById(int id) {
    Platform().CancelById(id);
}
void NativeNotifications::CancelAllNotifications() {
    Platform().CancelAllNotifications();
}
void NativeNotifications::CancelObsoleteNotifications() {
    Platform().CancelObsoleteNotifications();
}
void NativeNotifications::RestorePausedNotifications() {
    Platform().RestorePausedNotifications();
}
std::optional<std::string> NativeNotifications::GetLaunchIntent() {
    return Platform().GetLaunchIntent();
}
std::optional<std::string> NativeNotifications::GetAllNotifications() {
    return Platform().GetAllNotifications();
}

void NativeNotifications::Notify(const std::string& title, const std::string& message, int64_t delay,
                                 int64_t repeatRate, const std::string& intentInfo, bool sound, bool,
                                 const std::string& url, const std::string& backgroundName) {
    Builder b(RandomId(), title, message);
    b.DelayMillis(delay).RepeatMillis(repeatRate).OpenIntent(intentInfo).Sound(sound).OpenUrl(url).Background(
        backgroundName);
    b.Build();
}

void NativeNotifications::AddActiveNotificationInfoToHiddenMenu(std::string& info) {
    info += GetAllNotifications().value_or("") + "\n";
}

void NativeNotifications::SendTestPush() {
    // The fixed id lies outside the range RandomId() draws from. The app quits at once, so the
    // request falls due 10 s later with the app closed.
    Builder(10020, "Test Title", "Test message", true).DelayMillis(10000).Build();
    engine::App::Quit();
}

// ---- Android ----

template <class R, class... Args>
std::optional<R> AndroidNotification::CallNative(const char* method, Args&&... args) {
    // One missing class or one exception silences all the methods, not just the one that failed:
    // while valid_class is false, calls return nullopt without touching Java.
    if (!valid_class) return std::nullopt;
    try {
        engine::android::JavaClass cls(native_android_class_name);
        if (cls.IsMissing()) {
            valid_class = false;
            engine::Log::Error(std::string("NativeNotifications: ") + native_android_class_name + " class not found");
            return std::nullopt;
        }
        std::optional<R> result;
        if constexpr (std::is_void_v<R>) {
            cls.InvokeStatic(method, engine::android::CurrentActivity(), std::forward<Args>(args)...);
        } else {
            // The current activity goes in front of the caller's arguments, so
            // cancelNotificationById receives the activity and then the id.
            result = cls.template InvokeStatic<R>(method, engine::android::CurrentActivity(),
                                                  std::forward<Args>(args)...);
        }
        cls.Dispose();
        return result;
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("NativeNotifications: Exeption in method ") + method + " with " +
                           std::to_string(sizeof...(Args) + 1) + " args\n");
        engine::Log::Exception(e);
        valid_class = false;
        return std::nullopt;
    }
}

void AndroidNotification::CancelById(int id) {
    // std::optional cannot hold void, so calls whose result is not used name std::monostate as R.
    CallNative<std::monostate>("cancelNotificationById", id);
}
void AndroidNotification::CancelAllNotifications() {
    CallNative<std::monostate>("cancelAllNotification");
}
void AndroidNotification::RestorePausedNotifications() {
    CallNative<std::monostate>("restoreNotifications");
}
std::optional<std::string> AndroidNotification::GetLaunchIntent() {
    return CallNative<std::string>("getLastIntentContent");
}
std::optional<std::string> AndroidNotification::GetAllNotifications() {
    return CallNative<std::string>("getAllSavedNotificationsString");
}
void AndroidNotification::CancelObsoleteNotifications() {
    CallNative<std::monostate>("cancelObsoleteNotifications");
}

bool AndroidNotification::InitNotification(const NativeNotifications::Builder& builder) {
    auto& store = engine::Store();
    // The first request on this store also clears obsolete notifications. The flag is written
    // before the call, so the cancellation is attempted once whatever its outcome.
    if (store.GetInt(kObsoleteKey, 0) != 1) {
        store.SetInt(kObsoleteKey, 1);
        CancelObsoleteNotifications();
    }
    if (!valid_class) return false;
    CallNative<std::monostate>("initNotification", builder.ToJson());
    // Still true means the class was found and nothing threw; it does not tell what the Java
    // method did with the request.
    return valid_class;
}

// ---- scene component ----

void NotificationBuilder::LocalizedNotify::Fields(engine::FieldVisitor& v) {
    v("lang", lang);
    v("title", title);
    v("message", message);
}

void NotificationBuilder::Fields(engine::FieldVisitor& v) {
    v("awakeBuild", awakeBuild);
    v("info", info);
    v("localizedText", localizedText);
}

void NotificationBuilder::Awake() {
    if (!awakeBuild || engine::App::Platform() != engine::RuntimePlatform::Android) return;
    // DrawnIdKey() is evaluated now because it needs the scene object and its parents, which may
    // be gone in 3 s. The lambda is mutable because BuildFrom() may write a drawn id into its copy
    // of info.
    engine::Ref<NotificationBuilder> self(this);
    // The call outlives a scene change in those 3 s: the copies stand in for a destroyed component.
    DelayedCallHandler::Invoke(engine::Action<>([self, info = info, texts = localizedText,
                                                 idKey = DrawnIdKey()]() mutable {
                                   if (self)
                                       self->Build();
                                   else
                                       BuildFrom(info, texts, idKey);
                               }),
                               3.0f, false, true);
}

std::string NotificationBuilder::DrawnIdKey() const {
    std::string path = GetSceneObject().Name();
    // Walks up to the root and puts each parent's name in front: Daily under Menu under Root in
    // scene Main gives "BuildNotifyId_Main/Root/Menu/Daily". Renaming or moving the object changes
    // the key, so a new id is drawn; objects with the same path share one.
    for (auto* t = GetTransform().Parent(); t; t = t->Parent()) path = t->GetSceneObject().Name() + "/" + path;
    return "BuildNotifyId_" + GetSceneObject().GetScene().Name() + "/" + path;
}

namespace {
// Exact language first, then English, then the first entry; null just for an empty list. A German
// device with French and English texts gets English. The pointer refers into texts and is valid
// while that vector is unchanged.
const NotificationBuilder::LocalizedNotify* SelectFrom(const std::vector<NotificationBuilder::LocalizedNotify>& texts,
                                                       engine::SystemLanguage lang) {
    for (auto& t : texts)
        if (t.lang == lang) return &t;
    for (auto& t : texts)
        if (t.lang == engine::SystemLanguage::English) return &t;
    return texts.empty() ? nullptr : &texts.front();
}
}  // namespace

const NotificationBuilder::LocalizedNotify* NotificationBuilder::SelectText(engine::SystemLanguage lang) const {
    return SelectFrom(localizedText, lang);
}

void NotificationBuilder::Build() {
    BuildFrom(info, localizedText, DrawnIdKey());
}

// Settles the id, picks the text, sends, and marks a repeating request as built last. A failure on
// the way leaves no mark, so a later start tries again under the same id.
void NotificationBuilder::BuildFrom(NativeNotifications::Builder& info, const std::vector<LocalizedNotify>& texts,
                                    const std::string& idKey) {
    auto& store = engine::Store();
    const bool repeating = info.repeatRate != 0;
    if (repeating) {
        if (info.id == -1) {
            // A drawn id is kept, so the once-per-installation guard below matches on later starts.
            if (store.HasKey(idKey)) {
                info.id = store.GetInt(idKey);
            } else {
                info.id = NativeNotifications::RandomId();
                store.SetInt(idKey, info.id);
                NextFrameCall::SavePrefs();
            }
        }
        // Reached by repeating requests alone; one-time requests skip this guard and are sent on
        // each build.
        if (store.HasKey(kBuiltPrefix + std::to_string(info.id))) return;
    }
    const LocalizedNotify* text = SelectFrom(texts, engine::App::SystemLanguage());
    if (!text) {
        engine::Log::Error("NotificationBuilder: localized text for not found.");
        return;
    }
    // The configured minutes stay in `info` for the next build.
    NativeNotifications::Builder request = info;
    // The minutes become an absolute time: 600 gives 10:00 local time tomorrow, and 0 gives
    // midnight. The result replaces targetTime in the copy, so Build() does not mistake a
    // configured 0 for a missing time.
    request.TargetTime(engine::DateTime::Today().AddDays(1).AddMinutes(static_cast<double>(info.targetTime)));
    request.title = text->title;
    request.message = text->message;
    // For a one-time request with id -1, Build() draws the id in the copy, so info keeps -1 and
    // the next build draws afresh.
    if (!request.Build()) return;
    if (repeating) {
        // info.id equals request.id here, since a repeating request had its id settled before the
        // copy was made.
        store.SetString(kBuiltPrefix + std::to_string(info.id), "1");
        NextFrameCall::SavePrefs();
    }
}

ENGINE_COMPONENT(NotificationBuilder, "Zell::NotificationBuilder");
ENGINE_METHOD(Zell::NotificationBuilder, Build);

}  // namespace Zell
