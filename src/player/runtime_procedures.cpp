// InitScr, Dialog, CreateWin, Clear and Flush.
#include "player/runtime_procedures.h"

#include "player/gl_window.h"
#include "player/runtime_state.h"
#include "player/startup_dialog.h"

#include <GL/gl.h>

void* ProcInitScr(ParamBlock* p)
{
    gDisplay.displayWidth = IntParam(p, 0);
    gDisplay.displayHeight = IntParam(p, 1);
    gDisplay.displayDepth = IntParam(p, 2);
    gDisplay.fullScreen = IntParam(p, 3);
    return nullptr;
}

void* ProcDialog(ParamBlock*)
{
    RunStartupDialog();
    return nullptr;
}

void* ProcCreateWin(ParamBlock* p)
{
    const char* title = TextParam(p, 0);
    gDisplay.windowReady = CreateGLWindow(title, gDisplay.displayWidth, gDisplay.displayHeight,
                                          gDisplay.displayDepth, gDisplay.fullScreen != 0);
    return nullptr;
}

void* ProcClear(ParamBlock*)
{
    // The scissor band would keep the letterbox bars out of the clear.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClearDepth(1.0);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    return nullptr;
}

void* ProcFlush(ParamBlock*)
{
    SwapWindowBuffers();
    return nullptr;
}

void RegisterRuntimeProcedures()
{
    BindProcedure("InitScr", ProcInitScr);
    BindProcedure("CreateWin", ProcCreateWin);
    BindProcedure("Flush", ProcFlush);
    BindProcedure("Clear", ProcClear);
    BindProcedure("Dialog", ProcDialog);
}
