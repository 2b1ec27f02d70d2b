// The es backend's server state: capabilities, fragment tests, lights, the
// attribute stacks and the queries, each kept as desktop GL holds it and
// handed to ES where ES has the same state.
#include "gl/es_state.h"

#include <algorithm>
#include <cstring>

namespace gl::es {

namespace {

// One depth for both the server and the client attribute stacks: the seventeenth push raises
// GL_STACK_OVERFLOW.
constexpr std::size_t kAttribDepth = 16;

// Where the flag of a capability the es backend keeps is.
bool* Capability(GLenum cap)
{
    ServerState& s = gState.server;
    // GL_LIGHT0 + i maps to lights[i]; the enums are consecutive, so one range test covers every
    // light.
    if (cap >= GL_LIGHT0 && cap < GL_LIGHT0 + kLights) return &s.lighting.lights[cap - GL_LIGHT0].enabled;
    switch (cap) {
    case GL_ALPHA_TEST:
        return &s.colorBuffer.alphaTest;
    case GL_BLEND:
        return &s.colorBuffer.blend;
    case GL_DITHER:
        return &s.colorBuffer.dither;
    case GL_DEPTH_TEST:
        return &s.depth.test;
    case GL_STENCIL_TEST:
        return &s.stencil.test;
    case GL_CULL_FACE:
        return &s.polygon.cull;
    case GL_SCISSOR_TEST:
        return &s.scissor.test;
    case GL_LIGHTING:
        return &s.lighting.lighting;
    case GL_TEXTURE_2D:
        // GL_TEXTURE_2D is kept per unit: the flag changed is the active unit's.
        return &s.texture.units[s.texture.active].enabled;
    default:
        // nullptr means the backend keeps no flag for the capability; callers then try OffOnly and
        // refuse the rest.
        return nullptr;
    }
}

// Capabilities ES has as well.
bool EsCapability(GLenum cap)
{
    // Only these reach ES's glEnable; alpha test, lighting, the lights and GL_TEXTURE_2D live only
    // in the layer's state and act through the program key.
    return cap == GL_BLEND || cap == GL_DITHER || cap == GL_DEPTH_TEST || cap == GL_STENCIL_TEST ||
           cap == GL_CULL_FACE || cap == GL_SCISSOR_TEST;
}

// Features the engine only switches off: off is their only state here.
bool OffOnly(GLenum cap)
{
    // Disabling one of these does nothing, and IsEnabled answers false; enabling one is refused.
    switch (cap) {
    case GL_FOG:
    case GL_TEXTURE_GEN_S:
    case GL_TEXTURE_GEN_T:
    case GL_TEXTURE_GEN_R:
    case GL_TEXTURE_GEN_Q:
    case GL_COLOR_LOGIC_OP:
    case GL_INDEX_LOGIC_OP:
    case GL_TEXTURE_1D:
    case GL_COLOR_MATERIAL:
    case GL_NORMALIZE:
    case GL_RESCALE_NORMAL:
        return true;
    default:
        return false;
    }
}

// The kept flag is checked first, then the off-only list, then the call is refused. A kept
// capability updates the layer's flag and, for the ES ones, ES as well.
void SetCapability(GLenum cap, bool on, const char* call)
{
    if (!Server(call)) return;
    if (bool* flag = Capability(cap)) {
        *flag = on;
        // Chooses between gES.Enable and gES.Disable as a value and calls the result with cap;
        // both need the same signature for this to compile.
        if (EsCapability(cap)) (on ? gES.Enable : gES.Disable)(cap);
        return;
    }
    if (OffOnly(cap)) {
        if (on) Refuse("glEnable of fog, texture generation, logic ops, 1D textures, colour material or normalisation");
        return;
    }
    Refuse((std::string(call) + " of a capability outside the subset").c_str());
}

// Used by ApplyServerState to set ES's flag whatever it held before.
void EsCapabilityState(GLenum cap, bool on)
{
    (on ? gES.Enable : gES.Disable)(cap);
}

// Null outside GL_LIGHT0 to GL_LIGHT0 + kLights - 1; the callers turn that into GL_INVALID_ENUM.
Light* LightAt(GLenum light)
{
    if (light < GL_LIGHT0 || light >= GL_LIGHT0 + kLights) return nullptr;
    return &gState.server.lighting.lights[light - GL_LIGHT0];
}

void CopyMatrix(const Matrix& m, GLfloat* out)
{
    // Copies the 16 floats in the column-major order they are kept in, which is the order
    // glGetFloatv returns.
    std::memcpy(out, m.m, sizeof m.m);
}

// The parts of the saved state `mask` names, back in `to`.
void RestoreGroups(GLbitfield mask, const ServerState& from, ServerState& to)
{
    // from is the whole server state saved by PushAttrib; only the groups in mask are copied back.
    if (mask & GL_CURRENT_BIT) to.current = from.current;
    // GL_ENABLE_BIT copies only the enable flags, leaving the rest of each group as it is now.
    if (mask & GL_ENABLE_BIT) {
        to.colorBuffer.alphaTest = from.colorBuffer.alphaTest;
        to.colorBuffer.blend = from.colorBuffer.blend;
        to.colorBuffer.dither = from.colorBuffer.dither;
        to.depth.test = from.depth.test;
        to.stencil.test = from.stencil.test;
        to.polygon.cull = from.polygon.cull;
        to.scissor.test = from.scissor.test;
        to.lighting.lighting = from.lighting.lighting;
        for (int i = 0; i < kLights; ++i) to.lighting.lights[i].enabled = from.lighting.lights[i].enabled;
        for (int u = 0; u < kUnits; ++u) to.texture.units[u].enabled = from.texture.units[u].enabled;
    }
    if (mask & GL_COLOR_BUFFER_BIT) to.colorBuffer = from.colorBuffer;
    if (mask & GL_DEPTH_BUFFER_BIT) to.depth = from.depth;
    if (mask & GL_STENCIL_BUFFER_BIT) to.stencil = from.stencil;
    if (mask & GL_POLYGON_BIT) to.polygon = from.polygon;
    if (mask & GL_SCISSOR_BIT) to.scissor = from.scissor;
    if (mask & GL_VIEWPORT_BIT) std::copy(from.viewport, from.viewport + 4, to.viewport);
    if (mask & GL_TRANSFORM_BIT) to.matrixMode = from.matrixMode;
    // GL_LIGHTING_BIT copies the whole lighting group, including the lights' enable flags and the
    // shade model.
    if (mask & GL_LIGHTING_BIT) to.lighting = from.lighting;
    // GL_TEXTURE_BIT copies the whole texture group: bindings, environments, enables and the
    // active unit.
    if (mask & GL_TEXTURE_BIT) to.texture = from.texture;
    if (mask & GL_PIXEL_MODE_BIT) to.readBuffer = from.readBuffer;
    if (mask & GL_HINT_BIT) to.perspectiveHint = from.perspectiveHint;
    if (mask & GL_LIST_BIT) to.listBase = from.listBase;
    // The point, line, stipple, fog, accumulation, evaluator and
    // multisample groups hold nothing the es backend lets change.
}

}  // namespace

// RestoreGroups changes only the layer's copy, so this sends every part ES holds back to ES. Alpha
// test, lighting and shading are not sent: they reach the GPU through the program key and uniforms
// at the next draw.
void ApplyServerState()
{
    const ServerState& s = gState.server;
    EsCapabilityState(GL_BLEND, s.colorBuffer.blend);
    EsCapabilityState(GL_DITHER, s.colorBuffer.dither);
    EsCapabilityState(GL_DEPTH_TEST, s.depth.test);
    EsCapabilityState(GL_STENCIL_TEST, s.stencil.test);
    EsCapabilityState(GL_CULL_FACE, s.polygon.cull);
    EsCapabilityState(GL_SCISSOR_TEST, s.scissor.test);
    gES.BlendFunc(s.colorBuffer.blendSrc, s.colorBuffer.blendDst);
    const GLboolean* mask = s.colorBuffer.colorMask;
    gES.ColorMask(mask[0], mask[1], mask[2], mask[3]);
    const float* clear = s.colorBuffer.clearColor;
    gES.ClearColor(clear[0], clear[1], clear[2], clear[3]);
    gES.DepthFunc(s.depth.func);
    gES.DepthMask(s.depth.mask);
    gES.ClearDepthf(s.depth.clear);
    gES.StencilFunc(s.stencil.func, s.stencil.ref, s.stencil.mask);
    gES.StencilOp(s.stencil.fail, s.stencil.zfail, s.stencil.zpass);
    gES.ClearStencil(s.stencil.clear);
    gES.CullFace(s.polygon.cullMode);
    gES.FrontFace(s.polygon.frontFace);
    gES.Scissor(s.scissor.box[0], s.scissor.box[1], s.scissor.box[2], s.scissor.box[3]);
    gES.Viewport(s.viewport[0], s.viewport[1], s.viewport[2], s.viewport[3]);
    // Each binding needs its unit made active first; the loop leaves unit 0 active, and the next
    // line selects the kept active unit so later ES texture calls land on it.
    for (int u = kUnits - 1; u >= 0; --u) {
        gES.ActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u));
        gES.BindTexture(GL_TEXTURE_2D, s.texture.units[u].binding);
    }
    gES.ActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(s.texture.active));
    gES.ReadBuffer(s.readBuffer);
}

void Enable(GLenum cap)
{
    SetCapability(cap, true, "glEnable");
}

void Disable(GLenum cap)
{
    SetCapability(cap, false, "glDisable");
}

// Client arrays are answered first, the texture coordinate array for the client-active unit; then
// the server flags; an off-only capability is always false.
GLboolean IsEnabled(GLenum cap)
{
    const ClientState& c = gState.client;
    switch (cap) {
    case GL_VERTEX_ARRAY:
        return c.vertex.enabled;
    case GL_COLOR_ARRAY:
        return c.color.enabled;
    case GL_NORMAL_ARRAY:
        return c.normal.enabled;
    case GL_TEXTURE_COORD_ARRAY:
        return c.texCoord[c.clientActive].enabled;
    default:
        break;
    }
    if (const bool* flag = Capability(cap)) return *flag;
    if (OffOnly(cap)) return GL_FALSE;
    Refuse("glIsEnabled of a capability outside the subset");
    return GL_FALSE;
}

// The layer's own error comes first and is cleared when read; ES's error is asked for only when
// the layer has none. Example: the layer raised GL_INVALID_ENUM and ES holds GL_INVALID_OPERATION:
// the first call returns the first, the next call the second.
GLenum GetError()
{
    const GLenum kept = gState.error;
    gState.error = GL_NO_ERROR;
    return kept != GL_NO_ERROR ? kept : gES.GetError();
}

void ActiveTextureARB(GLenum unit)
{
    if (!Server("glActiveTextureARB")) return;
    // GL_TEXTURE0 + kUnits or higher gives an index past the last emulated unit and raises
    // GL_INVALID_ENUM.
    const int index = static_cast<int>(unit) - static_cast<int>(GL_TEXTURE0);
    if (index < 0 || index >= kUnits) return RaiseError(GL_INVALID_ENUM);
    gState.server.texture.active = index;
    // ES's active unit is kept in step so that texture binding calls go to the same unit as the
    // layer's.
    gES.ActiveTexture(unit);
}

void BlendFunc(GLenum src, GLenum dst)
{
    if (!Server("glBlendFunc")) return;
    // Both factors are passed to ES as given; ES raises its own error on a bad factor, which
    // GetError reports.
    gState.server.colorBuffer.blendSrc = src;
    gState.server.colorBuffer.blendDst = dst;
    gES.BlendFunc(src, dst);
}

void AlphaFunc(GLenum func, GLclampf ref)
{
    if (!Server("glAlphaFunc")) return;
    // Relies on the comparison enums being consecutive from GL_NEVER to GL_ALWAYS.
    if (func < GL_NEVER || func > GL_ALWAYS) return RaiseError(GL_INVALID_ENUM);
    gState.server.colorBuffer.alphaFunc = func;
    // The reference is stored as given; SetUniforms clamps it to [0, 1] when drawing.
    gState.server.colorBuffer.alphaRef = ref;
}

void DepthFunc(GLenum func)
{
    if (!Server("glDepthFunc")) return;
    gState.server.depth.func = func;
    gES.DepthFunc(func);
}

void DepthMask(GLboolean flag)
{
    if (!Server("glDepthMask")) return;
    gState.server.depth.mask = flag;
    gES.DepthMask(flag);
}

void ColorMask(GLboolean r, GLboolean g, GLboolean b, GLboolean a)
{
    if (!Server("glColorMask")) return;
    GLboolean* mask = gState.server.colorBuffer.colorMask;
    mask[0] = r;
    mask[1] = g;
    mask[2] = b;
    mask[3] = a;
    gES.ColorMask(r, g, b, a);
}

void StencilFunc(GLenum func, GLint ref, GLuint mask)
{
    if (!Server("glStencilFunc")) return;
    StencilGroup& s = gState.server.stencil;
    s.func = func;
    s.ref = ref;
    s.mask = mask;
    gES.StencilFunc(func, ref, mask);
}

void StencilOp(GLenum fail, GLenum zfail, GLenum zpass)
{
    if (!Server("glStencilOp")) return;
    StencilGroup& s = gState.server.stencil;
    s.fail = fail;
    s.zfail = zfail;
    s.zpass = zpass;
    gES.StencilOp(fail, zfail, zpass);
}

void CullFace(GLenum mode)
{
    if (!Server("glCullFace")) return;
    gState.server.polygon.cullMode = mode;
    gES.CullFace(mode);
}

void FrontFace(GLenum mode)
{
    if (!Server("glFrontFace")) return;
    gState.server.polygon.frontFace = mode;
    gES.FrontFace(mode);
}

void ShadeModel(GLenum mode)
{
    if (!Server("glShadeModel")) return;
    if (mode != GL_FLAT && mode != GL_SMOOTH) return RaiseError(GL_INVALID_ENUM);
    // Kept only: it becomes the key's flat flag and the flat qualifier in the shaders.
    gState.server.lighting.shadeModel = mode;
}

// ES always interpolates in perspective, as the desktop driver does
// whatever the hint says; the hint is kept for the attribute stack.
void Hint(GLenum target, GLenum mode)
{
    if (!Server("glHint")) return;
    // Any other target is refused; the mode is stored without checking.
    if (target != GL_PERSPECTIVE_CORRECTION_HINT) return Refuse("glHint of a target other than perspective correction");
    gState.server.perspectiveHint = mode;
}

void Viewport(GLint x, GLint y, GLsizei w, GLsizei h)
{
    if (!Server("glViewport")) return;
    // A negative size changes nothing, neither here nor in ES.
    if (w < 0 || h < 0) return RaiseError(GL_INVALID_VALUE);
    GLint* v = gState.server.viewport;
    v[0] = x;
    v[1] = y;
    v[2] = w;
    v[3] = h;
    gES.Viewport(x, y, w, h);
}

void Scissor(GLint x, GLint y, GLsizei w, GLsizei h)
{
    if (!Server("glScissor")) return;
    if (w < 0 || h < 0) return RaiseError(GL_INVALID_VALUE);
    GLint* box = gState.server.scissor.box;
    box[0] = x;
    box[1] = y;
    box[2] = w;
    box[3] = h;
    gES.Scissor(x, y, w, h);
}

void Clear(GLbitfield mask)
{
    if (!Server("glClear")) return;
    // The accumulation buffer is refused; the other bits go to ES as given.
    if (mask & GL_ACCUM_BUFFER_BIT) return Refuse("glClear of the accumulation buffer");
    gES.Clear(mask);
}

void ClearColor(GLclampf r, GLclampf g, GLclampf b, GLclampf a)
{
    if (!Server("glClearColor")) return;
    float* c = gState.server.colorBuffer.clearColor;
    // Clamped to [0, 1], as desktop GL clamps GLclampf values.
    c[0] = std::clamp(r, 0.0f, 1.0f);
    c[1] = std::clamp(g, 0.0f, 1.0f);
    c[2] = std::clamp(b, 0.0f, 1.0f);
    c[3] = std::clamp(a, 0.0f, 1.0f);
    gES.ClearColor(c[0], c[1], c[2], c[3]);
}

void ClearDepth(GLclampd depth)
{
    if (!Server("glClearDepth")) return;
    // Clamped in double before rounding to float, so a value just outside [0, 1] becomes exactly 0
    // or 1.
    gState.server.depth.clear = static_cast<float>(std::clamp(depth, 0.0, 1.0));
    gES.ClearDepthf(gState.server.depth.clear);
}

void ClearStencil(GLint s)
{
    if (!Server("glClearStencil")) return;
    gState.server.stencil.clear = s;
    gES.ClearStencil(s);
}

void Finish()
{
    if (!Server("glFinish")) return;
    gES.Finish();
}

// Positions go to eye space under the model-view of the call, as desktop
// GL stores them.
void Lightfv(GLenum light, GLenum name, const GLfloat* v)
{
    // A position is transformed by the model-view's top, whatever the matrix mode. Example: a
    // model-view translating by (0, 0, -5) turns (0, 0, 0, 1) into (0, 0, -5, 1), while a
    // directional light (w = 0) is only rotated.
    if (!Server("glLightfv")) return;
    Light* target = LightAt(light);
    if (!target) return RaiseError(GL_INVALID_ENUM);
    switch (name) {
    case GL_AMBIENT:
        std::copy(v, v + 4, target->ambient);
        return;
    case GL_DIFFUSE:
        std::copy(v, v + 4, target->diffuse);
        return;
    case GL_POSITION:
        Transform(gState.modelview.back(), v, target->position);
        return;
    default:
        // Spot, attenuation and the other light parameters are refused.
        Refuse("glLightfv of a parameter other than ambient, diffuse and position");
    }
}

// Returns the eye-space position as stored, not the value given to Lightfv.
void GetLightfv(GLenum light, GLenum name, GLfloat* v)
{
    const Light* source = LightAt(light);
    if (!source) return RaiseError(GL_INVALID_ENUM);
    switch (name) {
    case GL_AMBIENT:
        std::copy(source->ambient, source->ambient + 4, v);
        return;
    case GL_DIFFUSE:
        std::copy(source->diffuse, source->diffuse + 4, v);
        return;
    case GL_POSITION:
        std::copy(source->position, source->position + 4, v);
        return;
    default:
        Refuse("glGetLightfv of a parameter other than ambient, diffuse and position");
    }
}

// The whole server state is saved with the mask; the mask chooses what comes back when the stack
// is popped.
void PushAttrib(GLbitfield mask)
{
    if (!Server("glPushAttrib")) return;
    if (gState.attribStack.size() >= kAttribDepth) return RaiseError(GL_STACK_OVERFLOW);
    gState.attribStack.push_back({mask, gState.server});
}

void PopAttrib()
{
    if (!Server("glPopAttrib")) return;
    if (gState.attribStack.empty()) return RaiseError(GL_STACK_UNDERFLOW);
    const SavedAttrib saved = std::move(gState.attribStack.back());
    gState.attribStack.pop_back();
    // Restoring then sending to ES keeps the two in step.
    RestoreGroups(saved.mask, saved.state, gState.server);
    ApplyServerState();
}

void PushClientAttrib(GLbitfield mask)
{
    // The client stacks run no Server check and share kAttribDepth with the server stack.
    if (gState.clientAttribStack.size() >= kAttribDepth) return RaiseError(GL_STACK_OVERFLOW);
    gState.clientAttribStack.push_back({mask, gState.client});
}

void PopClientAttrib()
{
    if (gState.clientAttribStack.empty()) return RaiseError(GL_STACK_UNDERFLOW);
    const SavedClientAttrib saved = gState.clientAttribStack.back();
    gState.clientAttribStack.pop_back();
    ClientState& c = gState.client;
    if (saved.mask & GL_CLIENT_PIXEL_STORE_BIT) {
        c.pack = saved.state.pack;
        c.unpack = saved.state.unpack;
        // ES's unpack parameters are reapplied to match the restored copy.
        ApplyUnpackStore();
    }
    if (saved.mask & GL_CLIENT_VERTEX_ARRAY_BIT) {
        c.vertex = saved.state.vertex;
        c.color = saved.state.color;
        c.normal = saved.state.normal;
        std::copy(saved.state.texCoord, saved.state.texCoord + kUnits, c.texCoord);
        c.clientActive = saved.state.clientActive;
    }
}

// Answers from the layer's kept state; only GL_MAX_TEXTURE_SIZE is asked of ES. The stack depths
// count the bottom matrix, which PopMatrix never removes.
void GetIntegerv(GLenum name, GLint* values)
{
    const ServerState& s = gState.server;
    const PixelStore& pack = gState.client.pack;
    const PixelStore& unpack = gState.client.unpack;
    switch (name) {
    case GL_VIEWPORT:
        std::copy(s.viewport, s.viewport + 4, values);
        return;
    case GL_SCISSOR_BOX:
        std::copy(s.scissor.box, s.scissor.box + 4, values);
        return;
    case GL_DRAW_BUFFER:
        *values = static_cast<GLint>(gState.drawBuffer);
        return;
    case GL_READ_BUFFER:
        *values = static_cast<GLint>(s.readBuffer);
        return;
    case GL_MAX_TEXTURE_SIZE:
        gES.GetIntegerv(name, values);
        return;
    // Reports the emulated unit count, not ES's.
    case GL_MAX_TEXTURE_UNITS:
        *values = kUnits;
        return;
    case GL_UNPACK_ALIGNMENT:
        *values = unpack.alignment;
        return;
    case GL_PACK_ALIGNMENT:
        *values = pack.alignment;
        return;
    case GL_MATRIX_MODE:
        *values = static_cast<GLint>(s.matrixMode);
        return;
    case GL_ACTIVE_TEXTURE:
        *values = static_cast<GLint>(GL_TEXTURE0) + s.texture.active;
        return;
    case GL_CLIENT_ACTIVE_TEXTURE:
        *values = static_cast<GLint>(GL_TEXTURE0) + gState.client.clientActive;
        return;
    case GL_TEXTURE_BINDING_2D:
        *values = static_cast<GLint>(s.texture.units[s.texture.active].binding);
        return;
    case GL_LIST_BASE:
        *values = static_cast<GLint>(s.listBase);
        return;
    case GL_DEPTH_FUNC:
        *values = static_cast<GLint>(s.depth.func);
        return;
    case GL_BLEND_SRC:
        *values = static_cast<GLint>(s.colorBuffer.blendSrc);
        return;
    case GL_BLEND_DST:
        *values = static_cast<GLint>(s.colorBuffer.blendDst);
        return;
    case GL_ALPHA_TEST_FUNC:
        *values = static_cast<GLint>(s.colorBuffer.alphaFunc);
        return;
    case GL_SHADE_MODEL:
        *values = static_cast<GLint>(s.lighting.shadeModel);
        return;
    case GL_CULL_FACE_MODE:
        *values = static_cast<GLint>(s.polygon.cullMode);
        return;
    case GL_FRONT_FACE:
        *values = static_cast<GLint>(s.polygon.frontFace);
        return;
    case GL_STENCIL_FUNC:
        *values = static_cast<GLint>(s.stencil.func);
        return;
    case GL_STENCIL_REF:
        *values = s.stencil.ref;
        return;
    case GL_STENCIL_FAIL:
        *values = static_cast<GLint>(s.stencil.fail);
        return;
    case GL_STENCIL_PASS_DEPTH_FAIL:
        *values = static_cast<GLint>(s.stencil.zfail);
        return;
    case GL_STENCIL_PASS_DEPTH_PASS:
        *values = static_cast<GLint>(s.stencil.zpass);
        return;
    case GL_DEPTH_WRITEMASK:
        *values = s.depth.mask;
        return;
    case GL_COLOR_WRITEMASK:
        std::copy(s.colorBuffer.colorMask, s.colorBuffer.colorMask + 4, values);
        return;
    case GL_TEXTURE_ENV_MODE:
        *values = static_cast<GLint>(s.texture.units[s.texture.active].envMode);
        return;
    case GL_MODELVIEW_STACK_DEPTH:
        *values = static_cast<GLint>(gState.modelview.size());
        return;
    case GL_PROJECTION_STACK_DEPTH:
        *values = static_cast<GLint>(gState.projection.size());
        return;
    case GL_TEXTURE_STACK_DEPTH:
        *values = static_cast<GLint>(gState.texture[s.texture.active].size());
        return;
    case GL_ATTRIB_STACK_DEPTH:
        *values = static_cast<GLint>(gState.attribStack.size());
        return;
    default:
        Refuse("glGetIntegerv of a value outside the subset");
    }
}

void GetBooleanv(GLenum name, GLboolean* values)
{
    // Both answers go through GetIntegerv into four ints: the depth mask fills one, the colour
    // mask all four, and any nonzero value becomes GL_TRUE.
    if (name != GL_DEPTH_WRITEMASK && name != GL_COLOR_WRITEMASK)
        return Refuse("glGetBooleanv of other than the write masks");
    // Sized for the colour mask's four values, the most GetIntegerv writes for either name.
    GLint answer[4] = {};
    GetIntegerv(name, answer);
    for (int i = 0; i < (name == GL_COLOR_WRITEMASK ? 4 : 1); ++i) values[i] = answer[i] ? GL_TRUE : GL_FALSE;
}

void GetFloatv(GLenum name, GLfloat* values)
{
    const ServerState& s = gState.server;
    switch (name) {
    case GL_MODELVIEW_MATRIX:
        return CopyMatrix(gState.modelview.back(), values);
    case GL_PROJECTION_MATRIX:
        return CopyMatrix(gState.projection.back(), values);
    case GL_TEXTURE_MATRIX:
        // The texture matrix answered is the active unit's.
        return CopyMatrix(gState.texture[s.texture.active].back(), values);
    case GL_CURRENT_COLOR:
        std::copy(s.current.color, s.current.color + 4, values);
        return;
    case GL_CURRENT_NORMAL:
        std::copy(s.current.normal, s.current.normal + 3, values);
        return;
    case GL_CURRENT_TEXTURE_COORDS:
        // Only s and t are kept for each unit; r and q are answered as 0 and 1, their GL defaults.
        std::copy(s.current.texCoord[s.texture.active], s.current.texCoord[s.texture.active] + 2, values);
        values[2] = 0.0f;
        values[3] = 1.0f;
        return;
    case GL_CURRENT_RASTER_POSITION:
        std::copy(s.current.rasterPos, s.current.rasterPos + 4, values);
        return;
    case GL_CURRENT_RASTER_COLOR:
        std::copy(s.current.rasterColor, s.current.rasterColor + 4, values);
        return;
    case GL_ALPHA_TEST_REF:
        *values = s.colorBuffer.alphaRef;
        return;
    case GL_COLOR_CLEAR_VALUE:
        std::copy(s.colorBuffer.clearColor, s.colorBuffer.clearColor + 4, values);
        return;
    case GL_DEPTH_CLEAR_VALUE:
        *values = s.depth.clear;
        return;
    default:
        Refuse("glGetFloatv of a value outside the subset");
    }
}

// The extensions answer what the engine asks of a desktop GL: the units of
// GL_ARB_multitexture; nothing else is offered.
const GLubyte* GetString(GLenum name)
{
    // GL_EXTENSIONS comes from this fixed string, not from ES; every other name is ES's answer.
    static const GLubyte kExtensions[] = "GL_ARB_multitexture";
    if (name == GL_EXTENSIONS) return kExtensions;
    return gES.GetString(name);
}

// ES 3.0 has no timer queries: HasTimerQuery says so, and these are never
// to be reached.
void GenQueries(GLsizei, GLuint*)
{
    // Every query entry refuses; the two getters write 0 first so a caller reading the output
    // after a refusal sees a defined value.
    Refuse("glGenQueries (timer queries)");
}

void DeleteQueries(GLsizei, const GLuint*)
{
    Refuse("glDeleteQueries (timer queries)");
}

void BeginQuery(GLenum, GLuint)
{
    Refuse("glBeginQuery (timer queries)");
}

void EndQuery(GLenum)
{
    Refuse("glEndQuery (timer queries)");
}

void GetQueryiv(GLenum, GLenum, GLint* value)
{
    *value = 0;
    Refuse("glGetQueryiv (timer queries)");
}

void GetQueryObjectui64v(GLuint, GLenum, GLuint64* value)
{
    *value = 0;
    Refuse("glGetQueryObjectui64v (timer queries)");
}

}  // namespace gl::es
