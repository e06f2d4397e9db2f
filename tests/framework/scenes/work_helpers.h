/*
 * Supplies loading work and an offer whose behaviour a test sets through public fields, so a
 * transition can be held for a known number of steps or given a chosen reply. The work advances
 * one step per resume of its routine and counts its runs, while the offer notes that it was asked
 * before it throws, calls back or replies. Lists and captured variables handed in by a test are
 * not owned here and must outlive their use.
 */
#pragma once
// Loading work and offers for the loader's tests.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/routine/routine.h"
#include "framework/scenes/loadable.h"
#include "framework/scenes/scene_offer.h"

namespace scenetest {

// Work of `steps` frames; its progress is the share of steps done.
class StepWork : public Zell::LoadableObject {
public:
    StepWork(std::string id, int steps_, std::function<void()> onEnd_ = nullptr)
        : LoadableObject(std::move(id)), steps(steps_), onEnd(std::move(onEnd_)) {}
    // A fixedProgress of 0 or more overrides the computed share; otherwise steps must be above 0,
    // as it is the divisor.
    float progress() override { return fixedProgress >= 0 ? fixedProgress : float(done) / float(steps); }

    int steps = 1;
    int done = 0;
    int runs = 0;
    float fixedProgress = -1;
    std::function<void()> onEnd;

protected:
    std::shared_ptr<engine::IEnumerator> GetInstruction() override {
        ++runs;
        return std::make_shared<engine::Routine>(Run(this));
    }

private:
    // The routine keeps a plain pointer, so the work must stay alive until it ends. Counting
    // before the yield means that progress is already 1 when onEnd runs, one resume later.
    static engine::Routine Run(StepWork* self) {
        for (int i = 0; i < self->steps; ++i) {
            ++self->done;
            co_yield nullptr;
        }
        if (self->onEnd) self->onEnd();
    }
};

// An offer that records being asked and answers as told.
class ScriptedOffer : public Zell::ISceneOffer {
public:
    ScriptedOffer(int priority_ = 0, std::vector<std::string>* asked_ = nullptr, std::string name_ = "")
        : prio(priority_), asked(asked_), name(std::move(name_)) {}
    bool IsEmpty() override { return false; }
    bool IsValid() override { return valid; }
    int32_t priority() override { return prio; }
    Zell::OfferReply TryShow(const std::string&, const std::string&) override {
        if (asked) asked->push_back(name);
        if (throws) throw std::runtime_error("offer failed");
        if (onShow) onShow();
        return reply;
    }
    bool CanBeShown(const std::string&, const std::string&) override { return canBeShown; }
    Zell::SceneNames ScenesList() override { return {}; }
    std::string OfferScene() override { return offerScene; }
    bool type() override { return advert; }

    int prio = 0;
    std::vector<std::string>* asked = nullptr;
    std::string name;
    bool valid = true;
    bool throws = false;
    bool advert = false;
    bool canBeShown = false;
    std::string offerScene;
    Zell::OfferReply reply = Zell::OfferReply::Skipped;
    std::function<void()> onShow;
};

}  // namespace scenetest
