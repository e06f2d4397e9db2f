/*
 * Answers the framework's editor questions for a running game with constants, null, the caller's
 * own default or values read from the application. No function keeps state or depends on another,
 * so they can be called in any order.
 */
#pragma once
// Editor-only questions of the framework, with the answers of the running game.
#include <functional>
#include <memory>
#include <string>

#include "engine/platform/app.h"

namespace Zell::Utility {

class EditorBridge {
public:
    static bool isEditor() { return false; }
    static bool isPlaying() { return true; }
    // The key is ignored; the caller's default comes straight back.
    static bool GetBoolEditorPrefs(const std::string&, bool defValue) { return defValue; }
    // False: the caller goes on normally.
    template <class F>
    static bool DelayCallIfNotPlaying(F&&) {
        // The callable is dropped without being run, so the caller still has to do the work
        // itself.
        return false;
    }
    template <class R>
    static bool StartCoroutineIfNotPlaying(R&&) {
        return false;
    }
    // False, as if cancelled.
    static bool DisplayDialog(const std::string&, const std::string&, const std::string&,
                              const std::string&) {
        return false;
    }
    template <class A>
    static void SaveAsset(const A&, const std::string&) {}
    template <class T>
    static std::shared_ptr<T> LoadAssetAtPathOrFindType(const std::string&) {
        return nullptr;
    }
    template <class T, class Info>
    static std::shared_ptr<T> TryReplaceScriptLinkInAsset(const std::string&, const Info&) {
        return nullptr;
    }
    static engine::RuntimePlatform GetTargetPlatform() { return engine::App::Platform(); }
    // The platform argument is ignored: the identifier is that of the running application.
    static std::string GetApplicationBundle(engine::RuntimePlatform) { return engine::App::Identifier(); }
};

}  // namespace Zell::Utility
