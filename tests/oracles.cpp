/*
 * Computes GetFio and RepSub results by editing a copy of the text step by step. Positions count
 * from 1, and 0 means not found. The two functions share no state.
 */
#include "oracles.h"

namespace sanvel::test {

std::string fioByRemovals(Bytes fullName) {
    std::string t(fullName);
    const Position p1 = find(" ", t);
    const bool first = p1 > 0;
    Position p2 = 0;
    bool second = false;
    if (first) {
        remove(t, p1, 1);
        p2 = find(" ", t);
        second = p2 > 0;
        if (second) remove(t, p2, 1);
    }
    // For "Ivanov Ivan Petrovich" p1 is 7 and p2 is 11; the text goes from "IvanovIvanPetrovich"
    // through "IvanovIP" to "Ivanov I.P.".
    if (first) {
        if (second)
            remove(t, p1 + 1, p2 - p1 - 1);
        else
            remove(t, p1 + 1, 50);
        if (second) remove(t, p1 + 2, 50);
        insert(" ", t, p1);
        insert(".", t, p1 + 2);
        if (second) t = join({t, "."});
    }
    return t;
}

std::optional<std::string> repSubByPasses(Bytes textArg, Bytes searchArg, Bytes replacement, std::size_t capacity,
                                          std::size_t maxPasses) {
    std::string text(textArg);
    const std::string search(searchArg);
    const std::string foldedSearch = foldLatinUpper(search);
    std::string visited;
    // The semicolons on both sides keep 7 from being found inside 17.
    const auto entry = [](Position p) { return join({";", DecimalText(p).view(), ";"}); };
    for (std::size_t pass = 0;; ++pass) {
        if (pass > maxPasses) return std::nullopt;
        Position p = find(foldedSearch, foldLatinUpper(text));
        // Skips positions already replaced, so "ab" for "a" in "ca" ends as "cab". q counts from p
        // + 1: p = 3 and q = 5 give 8.
        while (find(entry(p), visited) > 0) {
            const Position q = find(foldedSearch, foldLatinUpper(substring(text, p + 1, static_cast<Count>(text.size()))));
            p = q > 0 ? p + q : 0;
        }
        visited += entry(p);
        if (p == 0) break;
        text = join({substring(text, 1, p - 1), replacement,
                     substring(text, p + static_cast<Position>(search.size()), static_cast<Count>(text.size()))});
        // With a replacement that is no longer than the search, a text over capacity may still
        // shrink, so it is judged after the last pass.
        if (replacement.size() > search.size() && text.size() > capacity) return std::nullopt;
    }
    if (text.size() > capacity) return std::nullopt;
    return text;
}

}  // namespace sanvel::test
