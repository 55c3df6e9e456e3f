/*
 * Turns calls, results and the worker's greeting into byte strings and back. The encoders append
 * field after field to one string, while the decoders read through a Reader whose failure mark
 * sticks, so several fields can be read before one check. A decoder gives a value only when the
 * payload is used up exactly, and nullopt otherwise. Argument kinds are not sent, so both ends
 * must hold the same signature table in the same order.
 */
#include "frames.h"

namespace sanvel::compare {

namespace {

// The lowest byte goes first, so 258 becomes 02 01 00 00 whatever the byte order of the machine.
void put32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void putBytes(std::string& out, std::string_view bytes) {
    put32(out, static_cast<std::uint32_t>(bytes.size()));
    out += bytes;
}

// Reads a payload front to back; any read past its end marks it broken.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}

    // Past the end this gives 0 and the reader stays broken, so a zero means something only once
    // ok() or done() has been asked.
    std::uint8_t get8() {
        if (!need(1)) return 0;
        return static_cast<std::uint8_t>(bytes_[at_++]);
    }
    std::uint16_t get16() {
        // The low byte is read in a statement of its own because C++ leaves open which operand of
        // | is evaluated first.
        const std::uint16_t low = get8();
        return static_cast<std::uint16_t>(low | (get8() << 8));
    }
    std::uint32_t get32() {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(get8()) << (8 * i);
        return value;
    }
    std::string getBytes() {
        const std::uint32_t length = get32();
        // The length comes from the payload, so it is checked before the copy; a huge one breaks
        // the reader instead of asking for memory.
        if (!need(length)) return {};
        std::string out(bytes_.substr(at_, length));
        at_ += length;
        return out;
    }
    bool ok() const { return ok_; }
    bool done() const { return ok_ && at_ == bytes_.size(); }

private:
    bool need(std::size_t count) {
        // at_ never exceeds the size, so the subtraction cannot wrap, whereas at_ + count could
        // where size_t has 32 bits.
        if (!ok_ || bytes_.size() - at_ < count) ok_ = false;
        return ok_;
    }

    std::string_view bytes_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

}  // namespace

std::string frame(std::string_view payload) {
    std::string out;
    putBytes(out, payload);
    return out;
}

std::uint32_t frameLength(const unsigned char header[4]) {
    // The top byte is widened first: 128 or more shifted by 24 would not fit a signed int. Bytes
    // 00 02 00 00 give 512.
    return header[0] | (header[1] << 8) | (header[2] << 16) | (static_cast<std::uint32_t>(header[3]) << 24);
}

std::string encodeCalls(const Call* calls, std::size_t count) {
    std::string out;
    put32(out, static_cast<std::uint32_t>(count));
    for (std::size_t c = 0; c < count; ++c) {
        const Call& call = calls[c];
        out += static_cast<char>(call.function);
        // decodeCalls reads exactly as many arguments as the signature has, so call.args must
        // match it in number and order.
        const Signature& signature = signatures()[call.function];
        for (std::size_t i = 0; i < call.args.size(); ++i) {
            const Arg& arg = call.args[i];
            out += static_cast<char>(arg.null ? 0 : 1);
            if (arg.null) continue;
            if (signature.args[i] == ArgKind::Text) {
                putBytes(out, arg.text);
            } else {
                // Going through an unsigned type keeps the two's complement bits: -2 is sent as FE
                // FF, and decodeCalls casts it back.
                const auto value = static_cast<std::uint16_t>(arg.number);
                out += static_cast<char>(value & 0xFF);
                out += static_cast<char>(value >> 8);
            }
        }
    }
    return out;
}

std::optional<std::vector<Call>> decodeCalls(std::string_view payload) {
    Reader in(payload);
    const std::uint32_t count = in.get32();
    // Each call takes at least one byte, so a count above the payload's size is false and is
    // refused before the vector is allocated.
    if (!in.ok() || count > payload.size()) return std::nullopt;
    std::vector<Call> calls(count);
    for (Call& call : calls) {
        call.function = in.get8();
        // A failed read looks like function 0, hence the test of ok() before the index is used.
        if (!in.ok() || call.function >= signatures().size()) return std::nullopt;
        for (const ArgKind kind : signatures()[call.function].args) {
            Arg arg;
            arg.null = in.get8() == 0;
            if (!arg.null) {
                if (kind == ArgKind::Text) arg.text = in.getBytes();
                else arg.number = static_cast<std::int16_t>(in.get16());
            }
            call.args.push_back(std::move(arg));
        }
    }
    if (!in.done()) return std::nullopt;
    return calls;
}

std::string encodeResults(const std::vector<Result>& results) {
    std::string out;
    put32(out, static_cast<std::uint32_t>(results.size()));
    for (const Result& result : results) {
        out += static_cast<char>(result.outcome);
        putBytes(out, result.bytes);
    }
    return out;
}

std::optional<std::vector<Result>> decodeResults(std::string_view payload) {
    Reader in(payload);
    const std::uint32_t count = in.get32();
    if (!in.ok() || count > payload.size()) return std::nullopt;
    std::vector<Result> results(count);
    for (Result& result : results) {
        const std::uint8_t outcome = in.get8();
        if (outcome > static_cast<std::uint8_t>(Outcome::NullPointer)) return std::nullopt;
        result.outcome = static_cast<Outcome>(outcome);
        result.bytes = in.getBytes();
    }
    // Reads that fail inside the loop yield zeros and empty bytes without stopping it; this check
    // is what discards such results.
    if (!in.done()) return std::nullopt;
    return results;
}

std::string encodeHello(std::string_view error) {
    std::string out;
    out += static_cast<char>(error.empty() ? 0 : 1);
    putBytes(out, error);
    return out;
}

std::optional<std::string> decodeHello(std::string_view payload) {
    Reader in(payload);
    const std::uint8_t status = in.get8();
    std::string error = in.getBytes();
    // Status and text must agree: 0 goes with an empty reason, anything else with a reason. An
    // empty string returned is success, unlike nullopt.
    if (!in.done() || (status == 0) != error.empty()) return std::nullopt;
    return error;
}

}  // namespace sanvel::compare
