// InitScr, Dialog, CreateWin, Clear and Flush.
#include "player/runtime_procedures.h"

#include "gl/gl.h"
#include "player/gl_window.h"
#include "player/run.h"
#include "player/startup_dialog.h"

void* ProcInitScr(ProcContext&, ParamBlock* p)
{
    // InitScr only stores its parameters; CreateWin reads them later, so they count only when
    // InitScr runs first.
    gDisplay.displayWidth = IntParam(p, 0);
    gDisplay.displayHeight = IntParam(p, 1);
    gDisplay.displayDepth = IntParam(p, 2);
    gDisplay.fullScreen = IntParam(p, 3);
    return nullptr;
}

void* ProcDialog(ProcContext&, ParamBlock*)
{
    RunStartupDialog();
    return nullptr;
}

void* ProcCreateWin(ProcContext&, ParamBlock* p)
{
    const char* title = TextParam(p, 0);
    // A failed window is only recorded as windowReady false; nothing else happens here.
    gDisplay.windowReady = CreateGLWindow(title, gDisplay.displayWidth, gDisplay.displayHeight,
                                          gDisplay.displayDepth, gDisplay.fullScreen != 0);
    return nullptr;
}

void* ProcClear(ProcContext&, ParamBlock*)
{
    // The scissor band would keep the letterbox bars out of the clear.
    gl::Disable(GL_SCISSOR_TEST);
    gl::ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    gl::ClearDepth(1.0);
    gl::ClearStencil(0);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // The scissor test is switched back on after every clear, whatever its state was before.
    gl::Enable(GL_SCISSOR_TEST);
    return nullptr;
}

void* ProcFlush(ProcContext&, ParamBlock*)
{
    // The buffers are swapped as soon as the script calls Flush.
    SwapWindowBuffers();
    return nullptr;
}

void RegisterRuntimeProcedures(ScriptTables& script)
{
    BindProcedure(script, "InitScr", ProcInitScr);
    BindProcedure(script, "CreateWin", ProcCreateWin);
    BindProcedure(script, "Flush", ProcFlush);
    BindProcedure(script, "Clear", ProcClear);
    BindProcedure(script, "Dialog", ProcDialog);
}
