// Building sequences: children placed on the parent's timeline, with checks
// that a tween joins one sequence only, once, and never inside itself.
#include <algorithm>

#include "engine/tween/tween_records.h"

namespace engine::tween {
using namespace internal;
namespace {

// Gate for the methods that edit a sequence. Null means the edit is skipped: silently when the
// handle finds no sequence, with an error when it has started or is nested. A nested one is
// refused because its parent stored its span on adoption.
Record* Building(const Sequence& s, const char* op) {
    Record* r = Find(s);
    if (!r || r->kind != Kind::Sequence) return nullptr;
    if (r->started) {
        Err(std::string(op) + ": a sequence cannot change once it has started");
        return nullptr;
    }
    if (r->parent != kNone) {
        Err(std::string(op) + ": a sequence inside another sequence cannot change");
        return nullptr;
    }
    return r;
}

bool IsAncestor(const Record& maybeAncestor, const Record& r) {
    for (uint32_t p = r.parent; p != kNone; p = At(p).parent)
        if (p == maybeAncestor.slot) return true;
    return false;
}

// Every refusal comes before the first change, so a rejected tween is left as it was.
Record* Adopt(Record& s, const Tween& t, const char* op) {
    Record* c = Find(t);
    if (!c) {
        Err(std::string(op) + ": the tween is not active");
        return nullptr;
    }
    if (c == &s || c->parent != kNone || c->started || IsAncestor(*c, s)) {
        Err(std::string(op) + ": the tween is already running or belongs to a sequence");
        return nullptr;
    }
    // An endless child would have no finite span to place on the parent's timeline.
    if (c->loops < 0) {
        Err(std::string(op) + ": an endless tween inside a sequence plays one loop");
        c->loops = 1;
    }
    // Startup would otherwise replace the duration by distance / speed after the parent had fixed
    // the child's span.
    if (c->speedBased) {
        Err(std::string(op) + ": speed-based tweens cannot be nested; the duration is used as given");
        c->speedBased = false;
    }
    Unlist(*c);
    c->parent = s.slot;
    return c;
}

void PlaceItem(Record& s, Item item) {
    // upper_bound puts an item after those with the same start, so equal starts keep the order
    // they were added: start 1 goes into 0, 1, 2 at index 2.
    auto at = std::upper_bound(s.items.begin(), s.items.end(), item.start,
                               [](double t, const Item& it) { return t < it.start; });
    s.duration = std::max(s.duration, item.start + item.span);
    s.items.insert(at, std::move(item));
}

void AddChild(const Sequence& seq, const Tween& t, int mode, double at, const char* op) {
    Record* s = Building(seq, op);
    if (!s) return;
    Record* c = Adopt(*s, t, op);
    if (!c) return;
    Item item;
    item.child = c->slot;
    // Read after Adopt, which may have cut the loops to one.
    item.span = Span(*c);
    // With tweens of 2 s and 3 s, Append then Join starts both at 0 and makes the duration 3; a
    // further Append starts at 3.
    switch (mode) {
        case 0:
            item.start = s->duration;
            break;  // append
        case 1:
            item.start = s->lastStart;
            break;  // join
        case 2:
            item.start = std::max(0.0, at);
            break;
        case 3:  // prepend
            for (auto& it : s->items) it.start += item.span;
            s->lastStart += item.span;
            s->duration += item.span;
            item.start = 0;
            // Goes in at the front directly: after a zero span other items may still start at 0,
            // and PlaceItem would put this one behind them.
            s->items.insert(s->items.begin(), std::move(item));
            return;
    }
    s->lastStart = item.start;
    PlaceItem(*s, std::move(item));
}

}  // namespace

Sequence& Sequence::Append(const Tween& t) {
    AddChild(*this, t, 0, 0, "Append");
    return *this;
}
Sequence& Sequence::Join(const Tween& t) {
    AddChild(*this, t, 1, 0, "Join");
    return *this;
}
Sequence& Sequence::Insert(float at, const Tween& t) {
    AddChild(*this, t, 2, at, "Insert");
    return *this;
}
Sequence& Sequence::Prepend(const Tween& t) {
    AddChild(*this, t, 3, 0, "Prepend");
    return *this;
}
Sequence& Sequence::AppendInterval(float interval) {
    // No item is added and lastStart stays, so a Join after the interval still lines up with the
    // tween before it.
    if (Record* s = Building(*this, "AppendInterval")) s->duration += std::max(0.0f, interval);
    return *this;
}
Sequence& Sequence::PrependInterval(float interval) {
    if (Record* s = Building(*this, "PrependInterval")) {
        double d = std::max(0.0f, interval);
        for (auto& it : s->items) it.start += d;
        s->lastStart += d;
        s->duration += d;
    }
    return *this;
}
Sequence& Sequence::AppendCallback(Action<> callback) {
    if (Record* s = Building(*this, "AppendCallback")) {
        Item item;
        item.start = s->duration;
        item.callback = std::move(callback);
        PlaceItem(*s, std::move(item));
    }
    return *this;
}
Sequence& Sequence::InsertCallback(float at, Action<> callback) {
    // A time past the present end lengthens the sequence. lastStart is left alone, so a later Join
    // ignores the callback.
    if (Record* s = Building(*this, "InsertCallback")) {
        Item item;
        item.start = std::max(0.0f, at);
        item.callback = std::move(callback);
        PlaceItem(*s, std::move(item));
    }
    return *this;
}

}  // namespace engine::tween
