// Call points of video capture; they record nothing until the recorder exists.
#include "runtime/capture.h"

void CaptureSetup() {}

bool CaptureFrame()
{
    return true;
}

void CaptureClose() {}
