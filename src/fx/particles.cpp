// Particle systems: settings, births, motion and sprites. The order of the
// random draws in births, re-births and PSystemVector is part of what a show
// looks like, so each function says where it draws.
#include "fx/particles.h"

#include "common/log.h"
#include "gl/gl.h"
#include "media/textures.h"
#include "scene/scene.h"
#include "scene/scene_log.h"
#include "scene/scene_params.h"
#include "script/show.h"

#include <algorithm>
#include <cmath>

std::int32_t NextParticleRandom(ParticleState& particles)
{
    particles.randomState = particles.randomState * 214013u + 2531011u;
    return static_cast<std::int32_t>((particles.randomState >> 16) & 0x7FFFu);
}

ParticleSystem* ParticleSystemAt(ParticleState& particles, std::int32_t number)
{
    if (number < 0 || number >= kMaxParticleSystems) return nullptr;
    return particles.systems[static_cast<std::size_t>(number)].get();
}

namespace {

constexpr float kRandomMax = 32767.0f;

float Hundredths(ParamBlock* p, int i) { return IntParam(p, i) / 100.0f; }

Vector3 HundredthsVector(ParamBlock* p, int first)
{
    return Vector3{Hundredths(p, first), Hundredths(p, first + 1), Hundredths(p, first + 2)};
}

// The system named by parameter `slot`, or null with a log line naming the
// procedure.
ParticleSystem* SystemParam(ParticleState& particles, ParamBlock* p, int slot, const char* procedure)
{
    ParticleSystem* system = ParticleSystemAt(particles, IntParam(p, slot));
    if (!system) Log() << "ERROR : " << procedure << ": no particle system " << IntParam(p, slot) << "\n";
    return system;
}

float Draw(ParticleState& particles, const ParticleRange& range)
{
    return range.min + (range.max - range.min) * (static_cast<float>(NextParticleRandom(particles)) / kRandomMax);
}

// Three draws per component, k = 0, 1, 2: extra B, extra A, then the speed.
void DrawComponentData(ParticleState& particles, const ParticleSystem& system, Particle& particle)
{
    for (std::size_t k = 0; k < 3; ++k) {
        particle.extraB[k] = Draw(particles, system.extraRangeB[k]);
        particle.extraA[k] = Draw(particles, system.extraRangeA[k]);
        particle.speed[k] = Draw(particles, system.speedRange[k]);
        particle.initialVelocity[k] = Scale(system.direction[k], particle.speed[k]);
        particle.speedGrowth[k] = system.speedGrowth[k];
    }
}

void SetEmitter(ParticleSystem& system, const Vector3& position, const Vector3& normal, float extentU,
                float extentV)
{
    system.emitterPosition = position;
    system.emitterNormal = normal;
    const Vector3 helper = normal.x == 0.0f ? Vector3{1.0f, 0.0f, 0.0f} : Vector3{0.0f, 1.0f, 0.0f};
    system.emitterAxisU = Cross(helper, normal);
    system.emitterAxisV = Cross(system.emitterAxisU, normal);
    system.emitterExtentU = extentU;
    system.emitterExtentV = extentV;
}

struct ComponentSettings {
    Vector3 direction;
    ParticleRange speed, extraA, extraB;
    float growth = 0.0f;
};

void SetComponent(ParticleState& particles, ParticleSystem& system, std::size_t k, const ComponentSettings& settings)
{
    system.direction[k] = settings.direction;
    system.direction[k].Normalize();
    system.speedRange[k] = settings.speed;
    system.extraRangeA[k] = settings.extraA;
    system.extraRangeB[k] = settings.extraB;
    system.speedGrowth[k] = settings.growth;
    for (std::int32_t i = 0; i < system.liveCount; ++i)
        DrawComponentData(particles, system, system.particles[static_cast<std::size_t>(i)]);
}

// The box between two corners, whichever way round they are given.
void SetBounds(ParticleSystem& system, const Vector3& a, const Vector3& b)
{
    system.boundsMin = Vector3{std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z)};
    system.boundsMax = Vector3{std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z)};
}

void ApplyDefaults(ParticleState& particles, ParticleSystem& system)
{
    system.colorNear = Vector3{1.0f, 0.5f, 0.0f};
    system.colorFar = Vector3{1.0f, 1.0f, 0.0f};
    system.sizeMin = 0.005f;
    system.sizeMax = 0.015f;
    SetEmitter(system, Vector3{}, Vector3{0.0f, 0.0f, 1.0f}, 0.1f, 0.1f);
    for (std::size_t k = 0; k < 3; ++k) SetComponent(particles, system, k, ComponentSettings{});
    SetBounds(system, Vector3{-1.0f, -1.0f, -1.0f}, Vector3{1.0f, 1.0f, 1.0f});
    system.target = Vector3{};
}

// Seventeen draws: birth time, size, two per origin component (z, y, x), then
// the component data.
void BearParticle(ParticleState& particles, ParticleSystem& system, Particle& particle, float t)
{
    // r / 65535: births fall in the first half of the span since the last update.
    particle.birthTime =
        system.lastTime + static_cast<float>(NextParticleRandom(particles)) * (t - system.lastTime) / 65535.0f;
    particle.size =
        system.sizeMin + static_cast<float>(NextParticleRandom(particles)) * (system.sizeMax - system.sizeMin) / kRandomMax;
    // Every component takes its own draws, so the births fill a box around
    // the patch when its axes are not aligned with the coordinate axes.
    // (r - 16383) / 65535 is within a quarter of the extent either way.
    for (float Vector3::*c : {&Vector3::z, &Vector3::y, &Vector3::x}) {
        const float u = static_cast<float>(NextParticleRandom(particles) - 16383);
        const float v = static_cast<float>(NextParticleRandom(particles) - 16383);
        particle.origin.*c = system.emitterPosition.*c +
                             u * (system.emitterAxisU.*c * system.emitterExtentU) / 65535.0f +
                             v * (system.emitterAxisV.*c * system.emitterExtentV) / 65535.0f;
    }
    DrawComponentData(particles, system, particle);
}

// Moves a particle to time t; one draw for each face of the box it is
// outside (the last one gives the new birth time). A coordinate that is not
// a number counts as below the minimum.
void MoveParticle(ParticleState& particles, ParticleSystem& system, Particle& particle, float t)
{
    const float age = t - particle.birthTime;
    Vector3 sum;
    for (std::size_t k = 0; k < 3; ++k) {
        particle.velocity[k] = Add(particle.initialVelocity[k],
                                   Scale(particle.initialVelocity[k], particle.speedGrowth[k] * age));
        sum = Add(sum, particle.velocity[k]);
    }
    particle.position = Add(Scale(sum, age), particle.origin);

    const Vector3& p = particle.position;
    const Vector3& lo = system.boundsMin;
    const Vector3& hi = system.boundsMax;
    const bool outside[6] = {p.x > hi.x, p.y > hi.y, p.z > hi.z, !(p.x >= lo.x), !(p.y >= lo.y), !(p.z >= lo.z)};
    for (bool out : outside) {
        // Same origin and velocities: only the start time moves.
        if (out)
            particle.birthTime =
                system.lastTime + static_cast<float>(NextParticleRandom(particles)) * (t - system.lastTime) / kRandomMax;
    }
}

// emissionRate x t^2, compared in floating point before it becomes a count.
std::int32_t LiveCountAt(const ParticleSystem& system, float t)
{
    const float wanted = system.emissionRate * t * t;
    if (!(wanted > 0.0f)) return 0;
    if (wanted >= static_cast<float>(system.maxLive)) return system.maxLive;
    return static_cast<std::int32_t>(wanted);
}

// One sprite: the square of half-size `size` at z = 0, turned by the
// billboard matrix and moved to `centre`. The corners are placed here, with
// the model-view matrix left identity, instead of loading the translation
// and the billboard into it for each sprite: the vertices are the same, and
// without a matrix change between them GL can draw consecutive sprites of
// unchanged state as one batch.
void Square(const Vector3& centre, const Matrix4& billboard, float size)
{
    const float* b = billboard.m;
    // The billboard's first two columns: where the square's x and y axes go.
    const float ux = b[0] * size, uy = b[1] * size, uz = b[2] * size;
    const float vx = b[4] * size, vy = b[5] * size, vz = b[6] * size;
    gl::Begin(GL_TRIANGLE_STRIP);
    gl::TexCoord2f(1.0f, 1.0f);
    gl::Vertex3f(centre.x + (ux + vx), centre.y + (uy + vy), centre.z + (uz + vz));
    gl::TexCoord2f(1.0f, 0.0f);
    gl::Vertex3f(centre.x + (ux - vx), centre.y + (uy - vy), centre.z + (uz - vz));
    gl::TexCoord2f(0.0f, 1.0f);
    gl::Vertex3f(centre.x + (-ux + vx), centre.y + (-uy + vy), centre.z + (-uz + vz));
    gl::TexCoord2f(0.0f, 0.0f);
    gl::Vertex3f(centre.x + (-ux - vx), centre.y + (-uy - vy), centre.z + (-uz - vz));
    gl::End();
}

void MixColour(const ParticleSystem& system, float f, float alpha)
{
    const Vector3& n = system.colorNear;
    const Vector3& d = system.colorFar;
    gl::Color4f(n.x + (d.x - n.x) * f, n.y + (d.y - n.y) * f, n.z + (d.z - n.z) * f, alpha);
}

// The projection's rotation and scale without translation or perspective,
// transposed: it turns the sprites' squares to face the view.
Matrix4 BillboardMatrix()
{
    Matrix4 projection;
    gl::GetFloatv(GL_PROJECTION_MATRIX, projection.m);
    for (int i : {3, 7, 11, 12, 13, 14}) projection.m[i] = 0.0f;
    projection.m[15] = 1.0f;
    return projection.Transposed();
}

}  // namespace

void* ProcPSystemInit(ProcContext& ctx, ParamBlock* p)
{
    const std::int32_t number = IntParam(p, 0);
    if (number < 0 || number >= kMaxParticleSystems) {
        Log() << "ERROR : PSystemInit: no particle system " << number << " (0 to " << kMaxParticleSystems - 1
              << ")\n";
        return nullptr;
    }
    std::int32_t capacity = IntParam(p, 1);
    if (capacity < 0) {
        Log() << "ERROR : PSystemInit: capacity " << capacity << " refused\n";
        return nullptr;
    }
    if (capacity > kMaxParticlesPerSystem) {
        Log() << "WARNING : PSystemInit: capacity " << capacity << " cut to " << kMaxParticlesPerSystem << "\n";
        capacity = kMaxParticlesPerSystem;
    }
    float rate = IntParam(p, 2) / 1000.0f;
    if (rate < 0.0f) {
        Log() << "WARNING : PSystemInit: emission rate " << rate << " taken as 0\n";
        rate = 0.0f;
    }

    auto system = std::make_unique<ParticleSystem>();
    system->maxLive = system->capacity = capacity;
    system->emissionRate = rate;
    system->mainTexture = IntParam(p, 3);
    system->baseTexture = IntParam(p, 4);
    system->fadeScale = IntParam(p, 5) / 1000.0f;
    system->particles.assign(static_cast<std::size_t>(capacity), Particle{});
    ApplyDefaults(*ctx.show.particles, *system);
    // Releases the system that held this number before.
    ctx.show.particles->systems[static_cast<std::size_t>(number)] = std::move(system);
    return nullptr;
}

void* ProcPSystemSetCount(ProcContext& ctx, ParamBlock* p)
{
    if (ParticleSystem* system = SystemParam(*ctx.show.particles, p, 0, "PSystemSetCount"))
        system->maxLive = std::clamp(IntParam(p, 1), 0, system->capacity);
    return nullptr;
}

void* ProcPSystemSetSize(ProcContext& ctx, ParamBlock* p)
{
    if (ParticleSystem* system = SystemParam(*ctx.show.particles, p, 0, "PSystemSetSize")) {
        system->sizeMin = Hundredths(p, 1);
        system->sizeMax = Hundredths(p, 2);
    }
    return nullptr;
}

void* ProcPSystemSetEmiter(ProcContext& ctx, ParamBlock* p)
{
    if (ParticleSystem* system = SystemParam(*ctx.show.particles, p, 0, "PSystemSetEmiter"))
        SetEmitter(*system, HundredthsVector(p, 1), HundredthsVector(p, 4), Hundredths(p, 7), Hundredths(p, 8));
    return nullptr;
}

void* ProcPSystemVector(ProcContext& ctx, ParamBlock* p)
{
    ParticleSystem* system = SystemParam(*ctx.show.particles, p, 0, "PSystemVector");
    if (!system) return nullptr;
    const std::int32_t k = IntParam(p, 1);
    if (k < 0 || k > 2) {
        Log() << "ERROR : PSystemVector: no component " << k << " (0 to 2)\n";
        return nullptr;
    }
    SetComponent(*ctx.show.particles, *system, static_cast<std::size_t>(k),
                 ComponentSettings{HundredthsVector(p, 2),
                                   {Hundredths(p, 5), Hundredths(p, 6)},
                                   {Hundredths(p, 7), Hundredths(p, 8)},
                                   {Hundredths(p, 9), Hundredths(p, 10)},
                                   Hundredths(p, 11)});
    return nullptr;
}

void* ProcPSystemTarget(ProcContext& ctx, ParamBlock* p)
{
    if (ParticleSystem* system = SystemParam(*ctx.show.particles, p, 0, "PSystemTarget")) system->target = HundredthsVector(p, 1);
    return nullptr;
}

void* ProcPSystemColor(ProcContext& ctx, ParamBlock* p)
{
    if (ParticleSystem* system = SystemParam(*ctx.show.particles, p, 0, "PSystemColor"))
        (IntParam(p, 1) == 1 ? system->colorNear : system->colorFar) = HundredthsVector(p, 2);
    return nullptr;
}

void* ProcPSystemPosition(ProcContext& ctx, ParamBlock* p)
{
    // A negative scene number is the script's way of saying "no scene".
    if (IntParam(p, 0) < 0) return nullptr;
    const Scene* scene = SceneParam(ctx, p, "PSystemPosition");
    if (!scene) return nullptr;
    const std::int32_t objectNumber = IntParam(p, 1);
    if (objectNumber < 0 || static_cast<std::size_t>(objectNumber) >= scene->objects.size()) {
        Log() << "ERROR : PSystemPosition: no object " << objectNumber << " in scene " << IntParam(p, 0) << "\n";
        return nullptr;
    }
    const SceneObject& object = scene->objects[static_cast<std::size_t>(objectNumber)];
    if (object.vertexCount <= 0) {
        Log() << "ERROR : PSystemPosition: object " << object.name << " has no vertices\n";
        return nullptr;
    }
    ParticleSystem* system = SystemParam(*ctx.show.particles, p, 2, "PSystemPosition");
    if (!system) return nullptr;

    double sum[3] = {};
    for (std::int32_t i = 0; i < object.vertexCount; ++i) {
        const Vector3 v = object.ScaledVertex(static_cast<std::size_t>(i));
        sum[0] += v.x;
        sum[1] += v.y;
        sum[2] += v.z;
    }
    Vector3 centre;
    centre.Set(sum[0] / object.vertexCount, sum[1] / object.vertexCount, sum[2] / object.vertexCount);
    Log() << "PSystemPosition : " << centre << "\n";

    // Taller above than below: the spray rises out of the object.
    SetBounds(*system, Subtract(centre, Vector3{0.12f, 0.12f, 0.12f}), Add(centre, Vector3{0.12f, 0.12f, 0.18f}));
    system->target = centre;
    SetEmitter(*system, centre, Vector3{0.0f, 0.0f, 1.0f}, 0.06f, 0.06f);
    return nullptr;
}

void* ProcPSystemMotion(ProcContext& ctx, ParamBlock* p)
{
    ParticleSystem* system = SystemParam(*ctx.show.particles, p, 0, "PSystemMotion");
    if (!system) return nullptr;
    const float t = static_cast<float>((ctx.time - IntParam(p, 1)) / 100.0);

    const std::int32_t old = system->liveCount;
    system->liveCount = LiveCountAt(*system, t);
    // Particles above an earlier, lower count are born afresh.
    for (std::int32_t i = old; i < system->liveCount; ++i)
        BearParticle(*ctx.show.particles, *system, system->particles[static_cast<std::size_t>(i)], t);
    for (std::int32_t i = 0; i < system->liveCount; ++i)
        MoveParticle(*ctx.show.particles, *system, system->particles[static_cast<std::size_t>(i)], t);
    system->lastTime = t;
    return nullptr;
}

void* ProcPSystemRender(ProcContext& ctx, ParamBlock* p)
{
    const ParticleSystem* system = SystemParam(*ctx.show.particles, p, 0, "PSystemRender");
    if (!system) return nullptr;
    ctx.show.particles->billboard = BillboardMatrix();

    gl::Color4f(1.0f, 1.0f, 1.0f, 1.0f);
    gl::PushAttrib(GL_TRANSFORM_BIT | GL_VIEWPORT_BIT);
    gl::Enable(GL_BLEND);
    gl::Enable(GL_DEPTH_TEST);
    // Sprites do not hide each other.
    gl::DepthMask(GL_FALSE);
    gl::Disable(GL_LIGHTING);
    gl::Disable(GL_CULL_FACE);
    gl::Disable(GL_ALPHA_TEST);
    gl::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl::MatrixMode(GL_MODELVIEW);
    gl::PushMatrix();
    gl::LoadIdentity();

    const Matrix4& billboard = ctx.show.particles->billboard;
    const bool hasBase = system->baseTexture >= 0;
    for (std::int32_t i = 0; i < system->liveCount; ++i) {
        const Particle& particle = system->particles[static_cast<std::size_t>(i)];

        const Vector3 offset = Subtract(particle.position, system->target);
        float f = std::sqrt(system->fadeScale * Dot(offset, offset));
        if (!(f > 0.0f)) f = 0.0f;
        if (f > 1.0f) f = 1.0f;

        if (hasBase) {
            // The base pass is drawn unblended: its alpha only matters to
            // what later passes read from the frame.
            const bool bound = BindTextureIndex(*ctx.show.textures, system->baseTexture);
            gl::BlendFunc(GL_SRC_ALPHA, GL_DST_ALPHA);
            MixColour(*system, 1.0f - f, f);
            gl::Disable(GL_BLEND);
            if (bound) Square(particle.position, billboard, particle.size);
        }
        gl::Enable(GL_BLEND);
        gl::BlendFunc(GL_SRC_ALPHA, GL_DST_ALPHA);

        const bool bound = BindTextureIndex(*ctx.show.textures, system->mainTexture);
        gl::Enable(GL_TEXTURE_2D);
        MixColour(*system, f, 1.0f - f);
        if (bound) Square(particle.position, billboard, particle.size);
    }

    gl::DepthMask(GL_TRUE);
    gl::Disable(GL_BLEND);
    gl::PopMatrix();
    gl::PopAttrib();
    return nullptr;
}
