#pragma once
// An open-addressing hash table for the contact bookkeeping: entries live in
// one array, so a step's lookups touch no list nodes and a steady number of
// pairs allocates nothing. References are valid until the next insert.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace engine::physics2d {

template <class Key, class Value, class Hash>
class PairTable {
public:
    struct Slot {
        Key key{};
        Value value{};
        bool used = false;
    };

    std::size_t Size() const { return m_Size; }
    std::size_t Capacity() const { return m_Slots.size(); }
    Slot& At(std::size_t i) { return m_Slots[i]; }

    Value* Find(const Key& key) {
        if (m_Slots.empty()) return nullptr;
        for (std::size_t i = Home(key);; i = Next(i)) {
            Slot& s = m_Slots[i];
            if (!s.used) return nullptr;
            if (s.key == key) return &s.value;
        }
    }

    // The key's value, made default when missing (`inserted` says which).
    Value& FindOrInsert(const Key& key, bool& inserted) {
        if ((m_Size + 1) * 2 > m_Slots.size()) Grow();
        std::size_t i = Home(key);
        for (; m_Slots[i].used; i = Next(i))
            if (m_Slots[i].key == key) {
                inserted = false;
                return m_Slots[i].value;
            }
        m_Slots[i].used = true;
        m_Slots[i].key = key;
        m_Slots[i].value = Value{};
        ++m_Size;
        inserted = true;
        return m_Slots[i].value;
    }
    Value& operator[](const Key& key) {
        if (Value* v = Find(key)) return *v;
        bool inserted;
        return FindOrInsert(key, inserted);
    }

    // Removes slot i; later entries of its run move back, so a walk by index re-reads slot i.
    void EraseAt(std::size_t i) {
        m_Slots[i] = Slot{};
        --m_Size;
        for (std::size_t hole = i, j = Next(i); m_Slots[j].used; j = Next(j)) {
            const std::size_t home = Home(m_Slots[j].key);
            // The entry may fill the hole unless its home lies in (hole, j].
            const bool stays = hole <= j ? (home > hole && home <= j) : (home > hole || home <= j);
            if (stays) continue;
            m_Slots[hole] = std::move(m_Slots[j]);
            m_Slots[j] = Slot{};
            hole = j;
        }
    }

    void Clear() {
        if (m_Size == 0) return;
        for (Slot& s : m_Slots) s = Slot{};
        m_Size = 0;
    }

private:
    // Mixed, since the keys' hashes (pointer arithmetic) vary little in their low bits.
    std::size_t Home(const Key& key) const {
        std::uint64_t h = Hash{}(key);
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdull;
        h ^= h >> 33;
        return static_cast<std::size_t>(h) & (m_Slots.size() - 1);
    }
    std::size_t Next(std::size_t i) const { return (i + 1) & (m_Slots.size() - 1); }
    void Grow() {
        std::vector<Slot> old = std::move(m_Slots);
        m_Slots = std::vector<Slot>(old.empty() ? 64 : old.size() * 2);
        m_Size = 0;
        for (Slot& s : old)
            if (s.used) {
                bool inserted;
                FindOrInsert(s.key, inserted) = std::move(s.value);
            }
    }

    std::vector<Slot> m_Slots;
    std::size_t m_Size = 0;
};

}  // namespace engine::physics2d
