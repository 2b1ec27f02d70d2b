// Named-data warnings on standard error, once per name.
#include "common/warnings.h"

#include <algorithm>
#include <cstdio>

namespace {

// The warning list and the noted defect live together, so ResetDataWarnings clears both with one
// assignment.
struct WarningState {
    std::vector<DataWarning> warnings;
    std::string defect;
};

WarningState& Warnings()
{
    // A function-local static is built on first use, even when that use comes from another
    // static's initialisation.
    static WarningState state;
    return state;
}

}  // namespace

void WarnData(std::string_view name, std::string_view reason)
{
    std::vector<DataWarning>& list = Warnings().warnings;
    // Names are compared exactly, case included. A repeated name is neither printed nor listed
    // again, even with a different reason.
    if (std::any_of(list.begin(), list.end(), [&](const DataWarning& w) { return w.name == name; })) return;
    list.push_back(DataWarning{std::string(name), std::string(reason)});
    // %.*s is used because a string_view need not end in a NUL.
    std::fprintf(stderr, "WARNING: %.*s: %.*s\n", static_cast<int>(name.size()), name.data(),
                 static_cast<int>(reason.size()), reason.data());
}

const std::vector<DataWarning>& DataWarnings()
{
    return Warnings().warnings;
}

void ResetDataWarnings()
{
    Warnings() = WarningState{};
}

void NoteDataDefect(std::string_view defect)
{
    std::string& first = Warnings().defect;
    // Later defects are dropped until TakeDataDefect empties the slot.
    if (first.empty()) first = defect;
}

std::string TakeDataDefect()
{
    std::string defect;
    // The swap hands over the defect and leaves the stored one empty for the next file.
    defect.swap(Warnings().defect);
    return defect;
}
