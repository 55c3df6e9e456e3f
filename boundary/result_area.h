// A function's text result, written into an area its caller supplies.
#ifndef SANVEL_BOUNDARY_RESULT_AREA_H
#define SANVEL_BOUNDARY_RESULT_AREA_H

#include <cstddef>
#include <cstring>

#include "boundary/text.h"

namespace sanvel {

// Capacities of the result areas, in characters; an area is one byte larger
// for the terminating zero.
inline constexpr std::size_t kLowerCapacity = 200;
inline constexpr std::size_t kRepSubCapacity = 5000;
inline constexpr std::size_t kPalataCapacity = 200;
inline constexpr std::size_t kBrigadaCapacity = 200;
inline constexpr std::size_t kAgeStrCapacity = 3;
inline constexpr std::size_t kFioCapacity = 200;

// Pieces are appended one after another. What goes past the capacity is cut
// off: the texts are single-byte, so a cut never splits a character, and
// nothing is ever written past the area.
class ResultArea {
public:
    ResultArea(char* area, std::size_t capacity) noexcept : area_(area), capacity_(capacity) {
        area_[0] = '\0';
    }

    void append(Bytes piece) noexcept {
        const std::size_t room = capacity_ - length_;
        const std::size_t taken = piece.size() < room ? piece.size() : room;
        // Most pieces are a few bytes: a call to memcpy would cost more.
        if (taken <= 8) {
            for (std::size_t i = 0; i < taken; ++i) area_[length_ + i] = piece[i];
        } else {
            std::memcpy(area_ + length_, piece.data(), taken);
        }
        length_ += taken;
        area_[length_] = '\0';
    }

    void append(std::initializer_list<Bytes> pieces) noexcept {
        for (Bytes piece : pieces) append(piece);
    }

    // The writable bytes past what is written, for a function that fills the
    // area itself; commit then counts what it wrote there.
    char* tail() noexcept { return area_ + length_; }
    std::size_t room() const noexcept { return capacity_ - length_; }
    void commit(std::size_t written) noexcept {
        length_ += written < room() ? written : room();
        area_[length_] = '\0';
    }

    void clear() noexcept {
        length_ = 0;
        area_[0] = '\0';
    }

    const char* text() const noexcept { return area_; }
    Bytes view() const noexcept { return Bytes(area_, length_); }
    std::size_t capacity() const noexcept { return capacity_; }

private:
    char* area_;
    std::size_t capacity_;
    std::size_t length_ = 0;
};

}  // namespace sanvel

#endif
