// The es backend's drawing: one shader program per combination of enabled
// features (lighting and which lights, shading, each texture unit's
// environment, the alpha test), generated on first use and kept; the
// triangles go through one streamed buffer object.
#include "gl/es_state.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

namespace gl::es {

namespace {

// GL's default material and light model: what the engine lights with.
constexpr float kMaterialAmbient = 0.2f, kMaterialDiffuse = 0.8f, kModelAmbient = 0.2f;
// The glyph texture sits on the unit just past the emulated ones, so binding it never replaces a
// texture the engine bound on units 0 to kUnits - 1; BuildProgram points the uAtlas sampler at
// this unit once.
constexpr GLint kAtlasUnit = kUnits;  // the glyph texture's own unit, beside the emulated ones

// These indices must match the layout(location = N) lines in VertexSource and the attribute calls
// in MakePipeline; reordering one without the others feeds the wrong Vertex fields to the shader.
enum Attribute : GLuint { kPosition, kColor, kNormal, kTexCoord0, kTexCoord1 };

// Everything that changes the generated shader text; two draws with equal keys share one program
// in gState.programs.
struct ProgramKey {
    bool bitmap = false, lighting = false, flat = false;
    unsigned lights = 0;
    GLenum env[kUnits] = {};  // 0: the unit is off
    bool alpha[kUnits] = {};  // the unit's texture has an alpha channel
    GLenum alphaFunc = 0;     // 0: no alpha test

    // Packs the key into the map index: lights in the low bits, bitmap at bit 8, lighting at 9,
    // flat at 10, then a 4-bit field per unit from bit 11 (env code in the low 3 bits, bit 3 the
    // alpha flag), then the alpha function from bit 19. Example: lights 0 and 1, lighting on,
    // smooth, unit 0 GL_MODULATE on an RGBA texture, no alpha test: 0x3 | 0x200 | (1 | 8) << 11 =
    // 0x4A03.
    std::uint32_t Packed() const
    {
        auto envCode = [](GLenum e) -> std::uint32_t {
            switch (e) {
            case GL_MODULATE:
                return 1;
            case GL_REPLACE:
                return 2;
            case GL_DECAL:
                return 3;
            case GL_ADD:
                return 4;
            default:
                return 0;
            }
        };
        // The light mask goes in unshifted, so it must stay below bit 8 or it runs into the bitmap
        // flag.
        std::uint32_t k = lights;
        k |= (bitmap ? 1u : 0u) << 8 | (lighting ? 1u : 0u) << 9 | (flat ? 1u : 0u) << 10;
        for (int u = 0; u < kUnits; ++u) k |= (envCode(env[u]) | (alpha[u] ? 8u : 0u)) << (11 + 4 * u);
        // The alpha functions GL_NEVER to GL_ALWAYS are consecutive enums, so this gives 1 to 8,
        // and 0 is left to mean no test.
        k |= (alphaFunc ? alphaFunc - GL_NEVER + 1 : 0u) << 19;
        return k;
    }
};

// Reads the server state into a key. A bitmap key keeps only shading and the alpha test: its
// shader samples the atlas instead of the emulated units and passes colours through unlit.
ProgramKey CurrentKey(bool bitmap)
{
    const ServerState& s = gState.server;
    ProgramKey key;
    key.bitmap = bitmap;
    key.flat = s.lighting.shadeModel == GL_FLAT;
    if (s.colorBuffer.alphaTest) key.alphaFunc = s.colorBuffer.alphaFunc;
    if (bitmap) return key;
    key.lighting = s.lighting.lighting;
    if (key.lighting)
        for (int i = 0; i < kLights; ++i)
            if (s.lighting.lights[i].enabled) key.lights |= 1u << i;
    for (int u = 0; u < kUnits; ++u) {
        // A unit whose texture is not complete stays at env 0, so the fragment shader skips it, as
        // GL does with a texture that cannot be sampled.
        if (!UnitComplete(u)) continue;
        key.env[u] = s.texture.units[u].envMode;
        key.alpha[u] = TextureHasAlpha(s.texture.units[u].binding);
    }
    return key;
}

// The bitmap branch writes aPosition straight to gl_Position with no matrix, so bitmap vertices
// arrive already in clip space; SetUniforms skips the matrices to match.
std::string VertexSource(const ProgramKey& key)
{
    std::string s = "#version 300 es\nprecision highp float;\n";
    s += "layout(location = 0) in vec3 aPosition;\nlayout(location = 1) in vec4 aColor;\n"
         "layout(location = 2) in vec3 aNormal;\nlayout(location = 3) in vec2 aTexCoord0;\n"
         "layout(location = 4) in vec2 aTexCoord1;\n";
    s += "uniform mat4 uMVP;\nuniform mat4 uModelView;\nuniform mat3 uNormalMatrix;\n"
         "uniform mat4 uTexMatrix0;\nuniform mat4 uTexMatrix1;\nuniform vec4 uSceneColor;\n"
         "uniform vec4 uLightAmbient[8];\nuniform vec4 uLightDiffuse[8];\nuniform vec4 uLightPosition[8];\n";
    // The flat qualifier is also added to the fragment shader's input; GLSL ES requires the two
    // stages to agree on it, or the link fails.
    s += std::string(key.flat ? "flat " : "") + "out vec4 vColor;\nout vec4 vTexCoord0;\nout vec4 vTexCoord1;\n";
    s += "void main() {\n  vec4 p = vec4(aPosition, 1.0);\n";
    if (key.bitmap) {
        s += "  gl_Position = p;\n  vColor = aColor;\n  vTexCoord0 = vec4(aTexCoord0, 0.0, 1.0);\n"
             "  vTexCoord1 = vTexCoord0;\n}\n";
        return s;
    }
    s += "  gl_Position = uMVP * p;\n";
    if (key.lighting) {
        // GL 1.x per-vertex lighting in eye space; no specular term (the
        // default material has none), attenuation 1, normal as given.
        s += "  vec4 eye = uModelView * p;\n  vec3 n = uNormalMatrix * aNormal;\n  vec3 c = uSceneColor.rgb;\n";
        // One block per enabled light, unrolled at generation time, so disabled lights cost
        // nothing; light i reads element i of the uniform arrays.
        for (int i = 0; i < kLights; ++i) {
            if (!(key.lights & (1u << i))) continue;
            const std::string l = std::to_string(i);
            // A w other than 0 is a positional light, and the direction runs from the vertex to
            // it; w = 0 is a directional light whose xyz is already the direction. Positions
            // arrive in eye space, since Lightfv transforms them when set.
            s += "  {\n    vec4 lp = uLightPosition[" + l + "];\n"
                 "    vec3 vp = lp.w != 0.0 ? normalize(lp.xyz / lp.w - eye.xyz / eye.w) : normalize(lp.xyz);\n"
                 "    c += uLightAmbient[" + l + "].rgb + max(dot(n, vp), 0.0) * uLightDiffuse[" + l + "].rgb;\n  }\n";
        }
        // The scene colour's alpha is 1.0 (SetUniforms), so a lit vertex is opaque until a texture
        // environment changes c.a.
        s += "  vColor = clamp(vec4(c, uSceneColor.a), 0.0, 1.0);\n";
    } else {
        s += "  vColor = clamp(aColor, 0.0, 1.0);\n";
    }
    s += "  vTexCoord0 = uTexMatrix0 * vec4(aTexCoord0, 0.0, 1.0);\n"
         "  vTexCoord1 = uTexMatrix1 * vec4(aTexCoord1, 0.0, 1.0);\n}\n";
    return s;
}

// GL 1.x's texture functions for RGB and RGBA textures.
std::string EnvironmentSource(GLenum env, bool alpha)
{
    // c is the colour so far, t the texel. With an RGB texture the alpha of c is kept in every
    // mode. Any mode other than the first three gets the GL_ADD text.
    switch (env) {
    case GL_MODULATE:
        return alpha ? "c = c * t;" : "c = vec4(c.rgb * t.rgb, c.a);";
    case GL_REPLACE:
        return alpha ? "c = t;" : "c = vec4(t.rgb, c.a);";
    case GL_DECAL:
        return alpha ? "c = vec4(mix(c.rgb, t.rgb, t.a), c.a);" : "c = vec4(t.rgb, c.a);";
    default:  // GL_ADD
        return alpha ? "c = vec4(min(c.rgb + t.rgb, 1.0), c.a * t.a);" : "c = vec4(min(c.rgb + t.rgb, 1.0), c.a);";
    }
}

// Compares alpha, already rounded to a 0 to 255 step, with uAlphaRef, which SetUniforms rounds the
// same way, so GL_EQUAL compares whole numbers held as floats. GL_ALWAYS falls through to the
// default.
const char* AlphaComparison(GLenum func)
{
    switch (func) {
    case GL_NEVER:
        return "false";
    case GL_LESS:
        return "alpha < uAlphaRef";
    case GL_EQUAL:
        return "alpha == uAlphaRef";
    case GL_LEQUAL:
        return "alpha <= uAlphaRef";
    case GL_GREATER:
        return "alpha > uAlphaRef";
    case GL_NOTEQUAL:
        return "alpha != uAlphaRef";
    case GL_GEQUAL:
        return "alpha >= uAlphaRef";
    default:
        return "true";
    }
}

// The fragment colour is built in this order: the vertex colour, the bitmap discard, the units in
// index order each folded into c, and the alpha test last, on the combined colour.
std::string FragmentSource(const ProgramKey& key)
{
    std::string s = "#version 300 es\nprecision highp float;\n";
    s += std::string(key.flat ? "flat " : "") + "in vec4 vColor;\nin vec4 vTexCoord0;\nin vec4 vTexCoord1;\n";
    s += "uniform sampler2D uTexture0;\nuniform sampler2D uTexture1;\nuniform sampler2D uAtlas;\n"
         "uniform float uAlphaRef;\nout vec4 fragColor;\n";
    s += "void main() {\n  vec4 c = vColor;\n";
    // A bitmap reads the atlas at vTexCoord0, which VertexSource passes through untransformed;
    // texels with red below one half are dropped.
    if (key.bitmap) s += "  if (texture(uAtlas, vTexCoord0.xy).r < 0.5) discard;\n";
    for (int u = 0; u < kUnits; ++u) {
        if (!key.env[u]) continue;
        const std::string n = std::to_string(u);
        // textureProj on .xyw divides s and t by q after the texture matrix, as GL 1.x does for
        // projected coordinates.
        s += "  {\n    vec4 t = textureProj(uTexture" + n + ", vTexCoord" + n + ".xyw);\n    " +
             EnvironmentSource(key.env[u], key.alpha[u]) + "\n  }\n";
    }
    // The test compares on the colour buffer's 8-bit steps, as desktop GL
    // does: an alpha a rounding error below 1.0 still passes GL_EQUAL 1.0.
    if (key.alphaFunc)
        s += std::string("  float alpha = floor(clamp(c.a, 0.0, 1.0) * 255.0 + 0.5);\n  if (!(") +
             AlphaComparison(key.alphaFunc) + ")) discard;\n";
    s += "  fragColor = c;\n}\n";
    return s;
}

// Describes the key for the failure message; snprintf cuts the text short at 160 bytes rather than
// overrunning.
std::string KeyText(const ProgramKey& key)
{
    char text[160];
    std::snprintf(text, sizeof text, "%s, lighting %s (lights 0x%02x), %s shading, units 0x%04x/0x%04x, alpha test 0x%04x",
                  key.bitmap ? "bitmap" : "triangles", key.lighting ? "on" : "off", key.lights,
                  key.flat ? "flat" : "smooth", key.env[0], key.env[1], key.alphaFunc);
    return text;
}

// Returns the shader name, or 0 after filling log with the driver's message and deleting the
// shader.
GLuint CompileShader(GLenum type, const std::string& source, std::string& log)
{
    const GLuint shader = gES.CreateShader(type);
    const char* text = source.c_str();
    gES.ShaderSource(shader, 1, &text, nullptr);
    gES.CompileShader(shader);
    GLint ok = GL_FALSE;
    gES.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return shader;
    char buffer[2048] = {};
    gES.GetShaderInfoLog(shader, sizeof buffer, nullptr, buffer);
    log = buffer;
    gES.DeleteShader(shader);
    return 0;
}

// A failure is told once, with the driver's log; the combination then
// draws nothing.
std::unique_ptr<Program> BuildProgram(const ProgramKey& key)
{
    // Counts every build, failed ones included.
    ++gState.shaderBuilds;
    auto program = std::make_unique<Program>();
    std::string log;
    const GLuint vs = CompileShader(GL_VERTEX_SHADER, VertexSource(key), log);
    // The fragment shader is compiled only after the vertex shader succeeds, so log holds the
    // first failure.
    const GLuint fs = vs ? CompileShader(GL_FRAGMENT_SHADER, FragmentSource(key), log) : 0;
    if (vs && fs) {
        const GLuint id = gES.CreateProgram();
        gES.AttachShader(id, vs);
        gES.AttachShader(id, fs);
        gES.LinkProgram(id);
        GLint ok = GL_FALSE;
        gES.GetProgramiv(id, GL_LINK_STATUS, &ok);
        if (ok) {
            program->id = id;
        } else {
            char buffer[2048] = {};
            gES.GetProgramInfoLog(id, sizeof buffer, nullptr, buffer);
            log = buffer;
            gES.DeleteProgram(id);
        }
    }
    // Deleting the shaders once the program is linked is allowed: they stay alive while attached.
    // On failure this frees them too.
    if (vs) gES.DeleteShader(vs);
    if (fs) gES.DeleteShader(fs);
    // The failed Program, with id 0, is still returned and DrawTriangles caches it under its key,
    // so the next draw finds it and stops at the id check instead of rebuilding.
    if (!program->id) {
        std::fprintf(stderr, "miraveld: GL layer: the shader for %s does not build: %s\n", KeyText(key).c_str(),
                     log.c_str());
        return program;
    }
    const GLuint id = program->id;
    program->mvp = gES.GetUniformLocation(id, "uMVP");
    program->modelview = gES.GetUniformLocation(id, "uModelView");
    program->normalMatrix = gES.GetUniformLocation(id, "uNormalMatrix");
    program->texMatrix[0] = gES.GetUniformLocation(id, "uTexMatrix0");
    program->texMatrix[1] = gES.GetUniformLocation(id, "uTexMatrix1");
    program->sceneColor = gES.GetUniformLocation(id, "uSceneColor");
    program->lightAmbient = gES.GetUniformLocation(id, "uLightAmbient");
    program->lightDiffuse = gES.GetUniformLocation(id, "uLightDiffuse");
    program->lightPosition = gES.GetUniformLocation(id, "uLightPosition");
    program->alphaRef = gES.GetUniformLocation(id, "uAlphaRef");
    // Uniform1i acts on the program in use, hence UseProgram first. The samplers' units never
    // change, so they are set only here.
    gES.UseProgram(id);
    gES.Uniform1i(gES.GetUniformLocation(id, "uTexture0"), 0);
    gES.Uniform1i(gES.GetUniformLocation(id, "uTexture1"), 1);
    gES.Uniform1i(gES.GetUniformLocation(id, "uAtlas"), kAtlasUnit);
    return program;
}

// The inverse transpose of the model-view's upper 3 x 3: how normals go to
// eye space.
void NormalMatrix(const Matrix& m, float out[9])
{
    // The letters name the 3 x 3 row by row: a, b, c is the first row, read from m[0], m[4], m[8]
    // of the column-major matrix.
    const float a = m.m[0], b = m.m[4], c = m.m[8], d = m.m[1], e = m.m[5], f = m.m[9], g = m.m[2], h = m.m[6],
                i = m.m[10];
    const float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    // A singular model-view gives an all-zero normal matrix rather than a division by zero; the
    // normals then become zero and each light adds only its ambient term.
    const float s = det != 0.0f ? 1.0f / det : 0.0f;
    // Column-major transpose of the inverse = the cofactor matrix / det.
    out[0] = (e * i - f * h) * s;
    out[1] = -(b * i - c * h) * s;
    out[2] = (b * f - c * e) * s;
    out[3] = -(d * i - f * g) * s;
    out[4] = (a * i - c * g) * s;
    out[5] = -(a * f - c * d) * s;
    out[6] = (d * h - e * g) * s;
    out[7] = -(a * h - b * g) * s;
    out[8] = (a * e - b * d) * s;
}

// The alpha reference is set for every program; a bitmap program stops there, since its shader
// uses no matrices. Example: ref 0.5 gives floor(127.5 + 0.5) = 128.
void SetUniforms(const Program& p, const ProgramKey& key)
{
    const ServerState& s = gState.server;
    const float alphaRef = std::min(std::max(s.colorBuffer.alphaRef, 0.0f), 1.0f);
    gES.Uniform1f(p.alphaRef, std::floor(alphaRef * 255.0f + 0.5f));
    if (key.bitmap) return;
    const Matrix& modelview = gState.modelview.back();
    // Projection times model-view, the same order as GL's transform of a vertex: model-view first.
    const Matrix mvp = Multiply(gState.projection.back(), modelview);
    gES.UniformMatrix4fv(p.mvp, 1, GL_FALSE, mvp.m);
    // Each unit's own texture stack is sent, not only the active unit's.
    for (int u = 0; u < kUnits; ++u) gES.UniformMatrix4fv(p.texMatrix[u], 1, GL_FALSE, gState.texture[u].back().m);
    if (!key.lighting) return;
    gES.UniformMatrix4fv(p.modelview, 1, GL_FALSE, modelview.m);
    float normal[9];
    NormalMatrix(modelview, normal);
    gES.UniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, normal);
    // GL's scene colour with the default material: model ambient 0.2 times material ambient 0.2,
    // 0.04 per channel, alpha 1.
    const float scene[4] = {kModelAmbient * kMaterialAmbient, kModelAmbient * kMaterialAmbient,
                            kModelAmbient * kMaterialAmbient, 1.0f};
    gES.Uniform4fv(p.sceneColor, 1, scene);
    float ambient[kLights][4], diffuse[kLights][4], position[kLights][4];
    for (int i = 0; i < kLights; ++i) {
        const Light& light = s.lighting.lights[i];
        for (int c = 0; c < 4; ++c) {
            // The material is folded into the light's terms here, so the shader adds them
            // directly: a light ambient of 1.0 contributes 0.2, a diffuse of 1.0 contributes 0.8.
            ambient[i][c] = light.ambient[c] * kMaterialAmbient;
            diffuse[i][c] = light.diffuse[c] * kMaterialDiffuse;
            position[i][c] = light.position[c];
        }
    }
    // All kLights entries are uploaded; the shader reads only those the key marks enabled.
    gES.Uniform4fv(p.lightAmbient, kLights, &ambient[0][0]);
    gES.Uniform4fv(p.lightDiffuse, kLights, &diffuse[0][0]);
    gES.Uniform4fv(p.lightPosition, kLights, &position[0][0]);
}

}  // namespace

// An empty batch returns before any program is built or any uniform sent.
void DrawTriangles(const Vertex* vertices, std::size_t count, bool bitmap)
{
    if (count == 0) return;
    const ProgramKey key = CurrentKey(bitmap);
    // operator[] inserts a null entry for a new key, which the next line fills; a failed build
    // stays cached under the key.
    std::unique_ptr<Program>& program = gState.programs[key.Packed()];
    if (!program) program = BuildProgram(key);
    if (!program->id) return;
    gES.UseProgram(program->id);
    SetUniforms(*program, key);
    // One store, grown when a batch outgrows it: a fresh store for every
    // draw costs the driver an allocation, and its pages, each time.
    Pipeline& pipeline = gState.pipeline;
    const std::size_t bytes = count * sizeof(Vertex);
    // The store grows to at least double its size. Example: a 1000-byte store and a 1200-byte
    // batch gives 2000 bytes; a 5000-byte batch gives 5000. BufferData with no data only reserves,
    // and the batch is written by BufferSubData at offset 0, which relies on the buffer bound in
    // MakePipeline still being bound.
    if (bytes > pipeline.vertexBytes) {
        pipeline.vertexBytes = std::max(bytes, pipeline.vertexBytes * 2);
        gES.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(pipeline.vertexBytes), nullptr, GL_STREAM_DRAW);
    }
    gES.BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices);
    gES.DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(count));
}

// Must run once with the ES context current, before any draw. It binds the layer's vertex array
// and buffer for good and reads the surface's starting state into the server state.
bool MakePipeline(std::string& error)
{
    Pipeline& p = gState.pipeline;
    gES.GenVertexArrays(1, &p.vertexArray);
    gES.GenBuffers(1, &p.vertexBuffer);
    gES.BindVertexArray(p.vertexArray);
    gES.BindBuffer(GL_ARRAY_BUFFER, p.vertexBuffer);
    // Every attribute is float and strides over whole Vertex records, at its field's offset within
    // one.
    auto attribute = [](Attribute index, GLint size, std::size_t offset) {
        gES.EnableVertexAttribArray(index);
        gES.VertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(offset));
    };
    attribute(kPosition, 3, offsetof(Vertex, position));
    attribute(kColor, 4, offsetof(Vertex, color));
    attribute(kNormal, 3, offsetof(Vertex, normal));
    attribute(kTexCoord0, 2, offsetof(Vertex, texCoord));
    // The second unit's pair is read two floats past the start of texCoord.
    attribute(kTexCoord1, 2, offsetof(Vertex, texCoord) + 2 * sizeof(float));
    // The layer's vertex array and buffer stay bound: nothing else in the
    // context binds any, and rebinding them for each draw makes the driver
    // look at every attribute again.
    // What desktop GL starts with and ES does not hold: the viewport and
    // scissor box of the surface, the buffer drawn.
    ServerState& s = gState.server;
    // Read from ES so that GetIntegerv and PushAttrib report the surface's real viewport and
    // scissor box before the engine sets its own.
    gES.GetIntegerv(GL_VIEWPORT, s.viewport);
    gES.GetIntegerv(GL_SCISSOR_BOX, s.scissor.box);
    // GL_BACK stays if the query writes nothing; the read buffer starts equal to the draw buffer,
    // as in desktop GL.
    GLint drawBuffer = GL_BACK;
    gES.GetIntegerv(GL_DRAW_BUFFER0, &drawBuffer);
    gState.drawBuffer = static_cast<GLenum>(drawBuffer);
    s.readBuffer = gState.drawBuffer;
    // GetError reports any failure of the calls above; a zero name also counts as failure.
    if (gES.GetError() != GL_NO_ERROR || !p.vertexArray || !p.vertexBuffer) {
        error = "the GL layer's vertex buffer could not be made";
        return false;
    }
    return true;
}

// Deletes only names that were made, then resets every field, so a later MakePipeline starts from
// zero.
void FreePipeline()
{
    Pipeline& p = gState.pipeline;
    if (p.vertexArray) gES.DeleteVertexArrays(1, &p.vertexArray);
    if (p.vertexBuffer) gES.DeleteBuffers(1, &p.vertexBuffer);
    if (p.atlas) gES.DeleteTextures(1, &p.atlas);
    p = Pipeline{};
}

// Programs that never built have id 0 and are only dropped from the map.
void FreePrograms()
{
    for (auto& [key, program] : gState.programs)
        if (program->id) gES.DeleteProgram(program->id);
    gState.programs.clear();
}

}  // namespace gl::es
