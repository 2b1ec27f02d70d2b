#include "runtime/runtime_state.h"

RuntimeState gRuntime;

void ResetRuntimeState()
{
    gRuntime = RuntimeState{};
}
