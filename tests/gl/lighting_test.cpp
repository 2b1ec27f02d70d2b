// A lit sphere, as the scene renderer lights it, against GL 1.x's lighting
// equations evaluated here: two positional lights of the scene and a third
// left enabled by an earlier scene, GL's default material and light model.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "gl/layer_frames.h"

namespace {

constexpr int kSide = 128;
constexpr int kRings = 10, kSegments = 16;
constexpr double kRotation = 35.0;  // degrees about (1, 1, 0), then 4 units away

using Vec3 = std::array<double, 3>;

struct TestLight {
    std::array<float, 4> position, ambient, diffuse;
};
const TestLight kLights[3] = {
    {{2.0f, 2.5f, 1.0f, 1.0f}, {0.1f, 0.05f, 0.0f, 1.0f}, {1.0f, 0.7f, 0.4f, 1.0f}},
    {{-3.0f, -1.0f, 0.5f, 1.0f}, {0.0f, 0.1f, 0.2f, 1.0f}, {0.2f, 0.5f, 1.0f, 1.0f}},
    // Set by an earlier scene and never switched off.
    {{0.0f, 4.0f, -2.0f, 1.0f}, {0.05f, 0.05f, 0.05f, 1.0f}, {0.3f, 0.3f, 0.0f, 1.0f}},
};

Vec3 SpherePoint(int ring, int segment)
{
    const double theta = std::numbers::pi * ring / kRings, phi = 2.0 * std::numbers::pi * segment / kSegments;
    return {std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
}

// The sphere's triangles, outward and counter-clockwise seen from outside.
std::vector<std::array<Vec3, 3>> SphereTriangles()
{
    std::vector<std::array<Vec3, 3>> triangles;
    for (int r = 0; r < kRings; ++r)
        for (int s = 0; s < kSegments; ++s) {
            const Vec3 a = SpherePoint(r, s), b = SpherePoint(r + 1, s), c = SpherePoint(r + 1, s + 1),
                       d = SpherePoint(r, s + 1);
            if (r > 0) triangles.push_back({a, d, b});
            if (r < kRings - 1) triangles.push_back({b, d, c});
        }
    return triangles;
}

// Rotation about the normalised (1, 1, 0) axis, then the translation.
Vec3 ToEye(const Vec3& p, bool isNormal)
{
    const double angle = kRotation * std::numbers::pi / 180.0, c = std::cos(angle), s = std::sin(angle);
    const double k = 1.0 / std::sqrt(2.0);
    const Vec3 axis = {k, k, 0};
    const double dot = axis[0] * p[0] + axis[1] * p[1] + axis[2] * p[2];
    const Vec3 cross = {axis[1] * p[2] - axis[2] * p[1], axis[2] * p[0] - axis[0] * p[2], axis[0] * p[1] - axis[1] * p[0]};
    Vec3 out;
    for (int i = 0; i < 3; ++i) out[i] = p[i] * c + cross[i] * s + axis[i] * dot * (1 - c);
    if (!isNormal) out[2] -= 4.0;
    return out;
}

// GL 1.x: emission + scene ambient x material ambient + for each light
// (ambient x material ambient + max(n . L, 0) diffuse x material diffuse),
// clamped; light positions were given under the identity model-view.
std::array<double, 3> LitColour(const Vec3& eye, const Vec3& normal)
{
    std::array<double, 3> colour = {0.2 * 0.2, 0.2 * 0.2, 0.2 * 0.2};
    for (const TestLight& light : kLights) {
        Vec3 l = {light.position[0] - eye[0], light.position[1] - eye[1], light.position[2] - eye[2]};
        const double length = std::sqrt(l[0] * l[0] + l[1] * l[1] + l[2] * l[2]);
        for (double& v : l) v /= length;
        const double nl = std::max(0.0, normal[0] * l[0] + normal[1] * l[1] + normal[2] * l[2]);
        for (int i = 0; i < 3; ++i) colour[i] += light.ambient[i] * 0.2 + nl * light.diffuse[i] * 0.8;
    }
    for (double& v : colour) v = std::min(1.0, std::max(0.0, v));
    return colour;
}

void SetLight(GLenum name, const TestLight& light)
{
    gl::Lightfv(name, GL_DIFFUSE, light.diffuse.data());
    gl::Lightfv(name, GL_AMBIENT, light.ambient.data());
    gl::Lightfv(name, GL_POSITION, light.position.data());
    gl::Enable(name);
}

void LitSphere()
{
    gl::ClearColor(0, 0, 0, 1);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl::MatrixMode(GL_PROJECTION);
    gl::LoadIdentity();
    gl::Perspective(45.0, 1.0, 0.1, 100.0);
    gl::MatrixMode(GL_MODELVIEW);
    gl::LoadIdentity();
    // An earlier scene's light, left on.
    gl::Enable(GL_LIGHTING);
    SetLight(GL_LIGHT2, kLights[2]);
    gl::Disable(GL_LIGHTING);
    // This scene's lights under the identity model-view.
    gl::Enable(GL_LIGHTING);
    SetLight(GL_LIGHT0, kLights[0]);
    SetLight(GL_LIGHT1, kLights[1]);
    gl::Color4d(255.0, 255.0, 255.0, 255.0);  // not used while lighting
    gl::Enable(GL_DEPTH_TEST);
    gl::Enable(GL_CULL_FACE);
    gl::ShadeModel(GL_FLAT);
    gl::Translatef(0.0f, 0.0f, -4.0f);
    gl::Rotatef(static_cast<float>(kRotation), 1.0f, 1.0f, 0.0f);
    gl::Begin(GL_TRIANGLES);
    for (const auto& triangle : SphereTriangles())
        for (const Vec3& p : triangle) {
            gl::Normal3f(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]));
            gl::Vertex3f(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]));
        }
    gl::End();
}

// Window position of an eye-space point under the 45 degree perspective.
std::array<double, 2> ToWindow(const Vec3& eye)
{
    const double f = 1.0 / std::tan(22.5 * std::numbers::pi / 180.0);
    return {(f * eye[0] / -eye[2] + 1.0) * kSide / 2, (f * eye[1] / -eye[2] + 1.0) * kSide / 2};
}

class Lighting : public testing::TestWithParam<gl::Backend> {};

TEST_P(Lighting, FlatFacesTakeTheGL1ColourOfTheirLastVertex)
{
    const LayerFrame frame = DrawThroughLayer(GetParam(), kSide, kSide, LitSphere);
    ASSERT_EQ(frame.error, "");
    EXPECT_EQ(frame.faults, 0);
    int checked = 0, worst = 0;
    for (const auto& triangle : SphereTriangles()) {
        const Vec3 a = ToEye(triangle[0], false), b = ToEye(triangle[1], false), c = ToEye(triangle[2], false);
        const auto wa = ToWindow(a), wb = ToWindow(b), wc = ToWindow(c);
        // Faces turned to the eye and large enough that their middle pixel
        // is theirs alone.
        const double area = ((wb[0] - wa[0]) * (wc[1] - wa[1]) - (wc[0] - wa[0]) * (wb[1] - wa[1])) / 2;
        if (area < 40.0) continue;
        const int x = static_cast<int>((wa[0] + wb[0] + wc[0]) / 3), y = static_cast<int>((wa[1] + wb[1] + wc[1]) / 3);
        const auto expected = LitColour(c, ToEye(triangle[2], true));
        const std::uint8_t* got = frame.At(x, y);
        for (int i = 0; i < 3; ++i) {
            const int difference = std::abs(got[i] - static_cast<int>(std::lround(expected[i] * 255.0)));
            worst = std::max(worst, difference);
            EXPECT_LE(difference, 2) << "face at (" << x << ", " << y << ") channel " << i;
        }
        ++checked;
    }
    EXPECT_GT(checked, 40);
    std::printf("[ lighting %s ] %d faces, worst difference %d\n", BackendName(GetParam()), checked, worst);
}

TEST(Lighting, BothBackendsDrawTheSameSphere)
{
    const LayerFrame es = DrawThroughLayer(gl::Backend::Es, kSide, kSide, LitSphere);
    const LayerFrame desktop = DrawThroughLayer(gl::Backend::Desktop, kSide, kSide, LitSphere);
    ASSERT_EQ(desktop.error, "");
    ASSERT_EQ(es.error, "");
    const FrameDifference d = CompareFrames(desktop, es);
    EXPECT_TRUE(FramesMatch(d, desktop)) << Describe(d);
    std::printf("[ lighting both ] %s\n", Describe(d).c_str());
}

INSTANTIATE_TEST_SUITE_P(Backends, Lighting, testing::Values(gl::Backend::Desktop, gl::Backend::Es),
                         [](const testing::TestParamInfo<gl::Backend>& info) {
                             return std::string(BackendName(info.param));
                         });

}  // namespace
