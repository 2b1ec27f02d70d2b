// The nearest known name to a mistyped word, by edit distance.
#include "common/did_you_mean.h"

#include <algorithm>
#include <cctype>

namespace {

std::string Lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Edit distance with two neighbours swapped counting as one slip ("chekc"
// of "check").
std::size_t SlipCount(const std::string& a, const std::string& b)
{
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

}  // namespace

std::string DidYouMean(std::string_view word, const std::vector<std::string_view>& names)
{
    // Compared without regard to case: "clear" is a typo of "Clear".
    const std::string typed = Lower(word);
    // Up to one slip in four characters, at least one, is a likely typo.
    const std::size_t limit = std::max<std::size_t>(1, typed.size() / 4);
    std::string best;
    std::size_t bestDistance = limit + 1;
    for (std::string_view name : names) {
        std::size_t d = SlipCount(typed, Lower(name));
        if (d < bestDistance) {
            best = name;
            bestDistance = d;
        }
    }
    return best;
}
