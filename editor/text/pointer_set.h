// A set of pointers made by new, for telling live handles from others.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace editor {

// The live handles. A listing keeps hundreds of thousands of strings alive
// at once and reads them back in the order they were made, so the set
// holds them by the 4 KiB block of memory they lie in, one bit per 8
// bytes: the strings of one record share a block, a look-up is one probe
// of a table small enough to stay in the cache, and a walk over the
// records does not jump across a large table. Blocks are open addressing
// with linear probing; an empty block leaves by backward shifting.
class PointerSet {
public:
    std::size_t count(const void* p) const {
        const std::size_t i = Find(Key(p));
        return i != kNone && (slots_[i].bits[Word(p)] & Bit(p)) != 0 ? 1 : 0;
    }
    std::size_t size() const { return live_; }
    void insert(const void* p) {
        if (Aligned(p) != p) return;  // never made by new
        const std::uintptr_t key = Key(p);
        std::size_t i = Find(key);
        if (i == kNone) {
            if ((used_ + 1) * 2 > slots_.size()) Grow();
            i = Place(key);
            ++used_;
        }
        if ((slots_[i].bits[Word(p)] & Bit(p)) == 0) ++live_;
        slots_[i].bits[Word(p)] |= Bit(p);
    }
    std::size_t erase(const void* p) {
        const std::size_t i = Find(Key(p));
        if (i == kNone || (slots_[i].bits[Word(p)] & Bit(p)) == 0) return 0;
        slots_[i].bits[Word(p)] &= ~Bit(p);
        --live_;
        bool empty = true;
        for (std::uint64_t word : slots_[i].bits) empty = empty && word == 0;
        if (empty) Remove(i);
        return 1;
    }

private:
    static constexpr std::size_t kNone = ~std::size_t{0};
    static constexpr int kBlockShift = 12;
    static constexpr std::uintptr_t kEmpty = ~std::uintptr_t{0};
    struct Block {
        std::uintptr_t key = kEmpty;
        std::uint64_t bits[(std::size_t{1} << kBlockShift) / 8 / 64] = {};
    };
    static const void* Aligned(const void* p) {
        return reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(p) & ~std::uintptr_t{7});
    }
    static std::uintptr_t Key(const void* p) { return reinterpret_cast<std::uintptr_t>(p) >> kBlockShift; }
    static std::size_t Unit(const void* p) {
        return (reinterpret_cast<std::uintptr_t>(p) & ((std::uintptr_t{1} << kBlockShift) - 1)) >> 3;
    }
    static std::size_t Word(const void* p) { return Unit(p) / 64; }
    // Zero for a pointer no string can have: it then matches no bit.
    static std::uint64_t Bit(const void* p) { return Aligned(p) == p ? std::uint64_t{1} << (Unit(p) % 64) : 0; }
    std::size_t Home(std::uintptr_t key) const {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 20) & mask_;
    }
    std::size_t Find(std::uintptr_t key) const {
        if (slots_.empty()) return kNone;
        for (std::size_t i = Home(key);; i = (i + 1) & mask_) {
            if (slots_[i].key == key) return i;
            if (slots_[i].key == kEmpty) return kNone;
        }
    }
    std::size_t Place(std::uintptr_t key) {
        std::size_t i = Home(key);
        while (slots_[i].key != kEmpty) i = (i + 1) & mask_;
        slots_[i] = Block();
        slots_[i].key = key;
        return i;
    }
    // Backward shift: later blocks of the run move up into the gap unless
    // their home lies after it.
    void Remove(std::size_t gap) {
        for (std::size_t j = (gap + 1) & mask_; slots_[j].key != kEmpty; j = (j + 1) & mask_) {
            const std::size_t home = Home(slots_[j].key);
            const bool between = gap <= j ? (gap < home && home <= j) : (gap < home || home <= j);
            if (between) continue;
            slots_[gap] = slots_[j];
            gap = j;
        }
        slots_[gap] = Block();
        --used_;
    }
    void Grow() {
        std::vector<Block> old;
        old.swap(slots_);
        std::size_t n = 256;
        while (n < (used_ + 1) * 4) n *= 2;
        slots_.assign(n, Block());
        mask_ = n - 1;
        for (const Block& block : old)
            if (block.key != kEmpty) slots_[Place(block.key)] = block;
    }
    std::vector<Block> slots_;
    std::size_t mask_ = 0, used_ = 0, live_ = 0;
};

}  // namespace editor
