/*
 * Builds small meshes by hand, loads them through the scene loader and checks what it derives: the
 * edge list joining faces that share a side, each face's edge and neighbour slots, face and vertex
 * normals, plane distances and the per-group interleaved triangle arrays. The loader's edges are
 * compared with QuadraticEdges, a brute-force pairing that fixes the expected order. Edges are
 * numbered in the order faces and their sides are visited, and each side is joined to the first
 * unclaimed side of a later face with equal end positions in either direction. Fixed cases cover a
 * cube, a single triangle, -0.0, NaN and degenerate sides. A seeded random loop compares the two
 * searches on crowded grids.
 */
#include "scene_test_support.h"

#include <cmath>
#include <limits>
#include <random>

namespace {

// Loads one mesh object (with a material named "mat") and returns the scene.
std::unique_ptr<Scene> LoadMesh(const SceneFileMesh& mesh)
{
    // Supplies the material "mat", which the group test below names.
    SceneFile file;
    file.materials.push_back(NamedMaterial("mat"));
    file.objects.push_back(MeshObject("mesh", mesh));
    return LoadScene(file);
}

SceneFileMesh Mapped(std::vector<Vector3> vertices, std::vector<SceneFileFace> faces)
{
    SceneFileMesh mesh;
    mesh.vertices = std::move(vertices);
    mesh.faces = std::move(faces);
    // One texture coordinate per vertex, all zero, so the coordinate count always equals the
    // vertex count.
    mesh.texCoords = std::vector<std::array<float, 2>>(mesh.vertices.size(), {0.0f, 0.0f});
    return mesh;
}

// Rejects -1 as well as any index past the last face.
bool IsAFace(const SceneObject& o, std::int32_t face)
{
    return face >= 0 && static_cast<std::size_t>(face) < o.faces.size();
}

// The edge search as a plain quadratic scan, to check the indexed one.
struct ReferenceEdge {
    std::int32_t vertexA, vertexB, face, otherFace;
};
// Each face side runs from corner j to corner (j+1)%3. A side not yet claimed starts a new edge,
// and only faces after i are scanned for its partner. The break ends the side loop, and otherFace
// >= 0 ends the face loop, so only the first match is taken. sides returns, for each face side,
// the index of the edge that owns it. A lone triangle gives edges 0:(a,b), 1:(b,c) and 2:(c,a).
std::vector<ReferenceEdge> QuadraticEdges(const SceneObject& o, std::vector<std::array<std::int32_t, 3>>& sides)
{
    auto position = [&](std::uint16_t v) { return o.vertices[v].position; };
    auto matches = [&](std::uint16_t p, std::uint16_t q) {
        Vector3 a = position(p), b = position(q);
        // Compares with float ==, so -0.0 equals 0.0, and a NaN coordinate equals nothing, not
        // even the same vertex compared with itself.
        return a.x == b.x && a.y == b.y && a.z == b.z;
    };
    auto corner = [&](std::size_t f, std::size_t j) {
        const MeshFace& face = o.faces[f];
        return j == 0 ? face.a : j == 1 ? face.b : face.c;
    };
    std::vector<ReferenceEdge> edges;
    sides.assign(o.faces.size(), {-1, -1, -1});
    for (std::size_t i = 0; i < o.faces.size(); ++i) {
        for (std::size_t j = 0; j < 3; ++j) {
            if (sides[i][j] != -1) continue;
            auto e = static_cast<std::int32_t>(edges.size());
            ReferenceEdge edge{corner(i, j), corner(i, (j + 1) % 3), static_cast<std::int32_t>(i), -1};
            sides[i][j] = e;
            // Starting at i+1 keeps a side from pairing with another side of its own face, as in a
            // degenerate face whose two corners coincide.
            for (std::size_t k = i + 1; k < o.faces.size() && edge.otherFace < 0; ++k) {
                for (std::size_t l = 0; l < 3; ++l) {
                    if (sides[k][l] != -1) continue;
                    auto p = corner(k, l), q = corner(k, (l + 1) % 3);
                    auto a = static_cast<std::uint16_t>(edge.vertexA), b = static_cast<std::uint16_t>(edge.vertexB);
                    if ((matches(a, p) && matches(b, q)) || (matches(b, p) && matches(a, q))) {
                        edge.otherFace = static_cast<std::int32_t>(k);
                        sides[k][l] = e;
                        break;
                    }
                }
            }
            edges.push_back(edge);
        }
    }
    return edges;
}

// Requires the same order, not just the same set, and expects every edge to be counted as a
// silhouette edge and edgeList to be the identity after a load.
void ExpectSameEdgesAsQuadratic(const SceneObject& o)
{
    std::vector<std::array<std::int32_t, 3>> sides;
    std::vector<ReferenceEdge> expected = QuadraticEdges(o, sides);
    ASSERT_EQ(o.edges.size(), expected.size());
    ASSERT_EQ(o.edgeCount, static_cast<std::int32_t>(expected.size()));
    ASSERT_EQ(o.silhouetteCount, o.edgeCount);
    for (std::size_t e = 0; e < expected.size(); ++e) {
        const MeshEdge& got = o.edges[e];
        ASSERT_EQ(got.vertexA, expected[e].vertexA) << e;
        ASSERT_EQ(got.vertexB, expected[e].vertexB) << e;
        ASSERT_EQ(got.face, expected[e].face) << e;
        ASSERT_EQ(got.otherFace, expected[e].otherFace) << e;
        ASSERT_EQ(o.edgeList[e], static_cast<std::int32_t>(e));
    }
    for (std::size_t f = 0; f < o.faces.size(); ++f) {
        for (int j = 0; j < 3; ++j) {
            ASSERT_EQ(o.faces[f].edgeIndex[j], sides[f][j]) << f << " " << j;
            const MeshEdge& edge = o.edges[static_cast<std::size_t>(sides[f][j])];
            // The neighbour across a side is whichever face of the edge is not f; for an open edge
            // this is otherFace, which is -1.
            std::int32_t across = edge.face == static_cast<std::int32_t>(f) ? edge.otherFace : edge.face;
            ASSERT_EQ(o.faces[f].neighbourFace[j], across) << f << " " << j;
        }
    }
}

// 12 triangles have 36 sides, and each pairs with exactly one other, giving 18 edges with none
// open.
TEST_F(SceneTest, ClosedCubeJoinsEveryEdge)
{
    auto scene = LoadMesh(CubeMesh());
    ASSERT_TRUE(scene);
    const SceneObject& cube = scene->objects[0];
    EXPECT_EQ(cube.edgeCount, 18);
    for (const MeshEdge& e : cube.edges) {
        EXPECT_GE(e.otherFace, 0);
        EXPECT_TRUE(IsAFace(cube, e.otherFace));
    }
    for (const MeshFace& f : cube.faces)
        for (std::int32_t n : f.neighbourFace) EXPECT_TRUE(IsAFace(cube, n));
    ExpectSameEdgesAsQuadratic(cube);
}

TEST_F(SceneTest, SingleTriangleHasThreeOpenEdges)
{
    auto scene = LoadMesh(TriangleMesh());
    ASSERT_TRUE(scene);
    const SceneObject& o = scene->objects[0];
    ASSERT_EQ(o.edgeCount, 3);
    for (int j = 0; j < 3; ++j) {
        // With only one face, every side stays open.
        EXPECT_EQ(o.edges[j].otherFace, kNoFace);
        EXPECT_EQ(o.faces[0].neighbourFace[j], kNoFace);
        EXPECT_EQ(o.faces[0].edgeIndex[j], j);
    }
    EXPECT_EQ(o.edges[1].vertexA, 1);
    EXPECT_EQ(o.edges[1].vertexB, 2);
    const MeshFace& f = o.faces[0];
    EXPECT_EQ(f.normal.z, 1.0f);
    EXPECT_EQ(f.planeD, 0.0f);
    EXPECT_EQ(f.lightMap, -1);
    EXPECT_EQ(f.colour.x, 1.0f);
    EXPECT_EQ(o.vertices[1].position.x, 1.0f);
    EXPECT_EQ(o.vertices[2].v, 1.0f);
}

// Two faces sharing one side have 6 sides and one join, so 5 edges. In the third-face case the
// shared side joins only face 1, the first later match, and face 2's copy stays open: 9 sides, one
// join, 8 edges. The degenerate x-x side is not joined with itself, leaving 3 open edges.
TEST_F(SceneTest, SidesMatchByPosition)
{
    const Vector3 o{0, 0, 0}, x{50, 0, 0}, y{0, 50, 0}, d{50, 50, 0};
    struct Case {
        const char* what;
        SceneFileMesh mesh;
        std::int32_t joinedEdges;  // edges with an otherFace
        std::int32_t edgeCount;
    } cases[] = {
        // 0-1 of the first face lies on 4-3 (positions x, o) of the second.
        {"equal positions, different indices", Mapped({o, x, y, o, x, d}, {{0, 1, 2}, {4, 3, 5}}), 1, 5},
        {"same direction", Mapped({o, x, y, d}, {{0, 1, 2}, {0, 1, 3}}), 1, 5},
        {"minus zero matches zero", Mapped({o, x, y, Vector3{-0.0f, -0.0f, 0}, x, d}, {{0, 1, 2}, {3, 4, 5}}), 1, 5},
        {"third face gets its own edge", Mapped({o, x, y, d, Vector3{0, 0, 50}}, {{0, 1, 2}, {1, 0, 3}, {0, 1, 4}}), 1,
         8},
        {"degenerate side of the same face is not its own partner", Mapped({o, x, x}, {{0, 1, 2}}), 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto scene = LoadMesh(c.mesh);
        ASSERT_TRUE(scene);
        const SceneObject& obj = scene->objects[0];
        EXPECT_EQ(obj.edgeCount, c.edgeCount);
        std::int32_t joined = 0;
        for (const MeshEdge& e : obj.edges) joined += e.otherFace >= 0;
        EXPECT_EQ(joined, c.joinedEdges);
        ExpectSameEdgesAsQuadratic(obj);
    }
}

TEST_F(SceneTest, NanPositionsMatchNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Vector3 o{0, 0, 0}, y{0, 50, 0}, n{nan, 0, 0};
    // Both faces use vertex 1 (a NaN) on their shared side: still no match.
    auto scene = LoadMesh(Mapped({o, n, y, Vector3{0, 0, 50}}, {{0, 1, 2}, {1, 0, 3}}));
    ASSERT_TRUE(scene);
    const SceneObject& obj = scene->objects[0];
    // 6 sides and no joins give 6 edges.
    EXPECT_EQ(obj.edgeCount, 6);
    for (const MeshEdge& e : obj.edges) EXPECT_EQ(e.otherFace, -1);
}

// By symmetry the four side normals' x and y parts cancel at the apex, leaving a sum along z whose
// normalized z is 1. Face 0 rises from the base edge at y = -50 toward the apex, so its normal is
// (0, -1, 1)/sqrt(2).
TEST_F(SceneTest, VertexNormalsAverageTheirFaces)
{
    // A pyramid: the apex (vertex 4) is used by four faces.
    const Vector3 apex{0, 0, 50};
    SceneFileMesh mesh = Mapped({Vector3{-50, -50, 0}, Vector3{50, -50, 0}, Vector3{50, 50, 0}, Vector3{-50, 50, 0}, apex,
                                 Vector3{500, 500, 500}, Vector3{1, 1, 1}},
                                {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}, {6, 6, 6}});
    auto scene = LoadMesh(mesh);
    ASSERT_TRUE(scene);
    const SceneObject& o = scene->objects[0];
    Vector3 sum;
    for (int f = 0; f < 4; ++f) sum = Add(sum, o.faces[f].normal);
    sum.Normalize();
    EXPECT_FLOAT_EQ(o.vertices[4].normal.x, sum.x);
    EXPECT_FLOAT_EQ(o.vertices[4].normal.z, sum.z);
    EXPECT_NEAR(o.vertices[4].normal.z, 1.0f, 1e-6);
    // Each face's own normal does not depend on its neighbours.
    const float s = 1.0f / std::sqrt(2.0f);
    EXPECT_FLOAT_EQ(o.faces[0].normal.y, -s);
    EXPECT_FLOAT_EQ(o.faces[0].normal.z, s);
    EXPECT_NEAR(o.faces[0].planeD, -s, 1e-6);  // the plane passes through (0, -1, 0)
    // A face without area and a vertex no face uses: zero normals, not NaN.
    for (float c : {o.faces[4].normal.x, o.faces[4].normal.y, o.faces[4].normal.z, o.vertices[5].normal.x,
                    o.vertices[6].normal.z})
        EXPECT_EQ(c, 0.0f);
    EXPECT_EQ(o.faces[4].planeD, 0.0f);
}

// Each vertex takes 8 floats (u, v, normal, position), so two faces of three corners give 48.
// Faces appear in the group's listed order 5 then 2, not sorted, and an empty group yields an
// empty array.
TEST_F(SceneTest, GroupTrianglesFollowTheGroupsFaceOrder)
{
    SceneFileMesh mesh = CubeMesh();
    mesh.groups = {{"mat", {5, 2}}, {"mat", {}}};
    auto scene = LoadMesh(mesh);
    ASSERT_TRUE(scene);
    const SceneObject& o = scene->objects[0];
    ASSERT_EQ(o.groupTriangles.size(), 2u);
    const std::vector<float>& tri = o.groupTriangles[0];
    ASSERT_EQ(tri.size(), 48u);
    int n = 0;
    for (int f : {5, 2}) {
        const MeshFace& face = o.faces[f];
        for (std::uint16_t v : {face.a, face.b, face.c}) {
            const MeshVertex& vertex = o.vertices[v];
            const float expected[8] = {vertex.u, vertex.v, vertex.normal.x, vertex.normal.y, vertex.normal.z,
                                       vertex.position.x, vertex.position.y, vertex.position.z};
            for (float e : expected) EXPECT_EQ(tri[n++], e);
        }
    }
    EXPECT_TRUE(o.groupTriangles[1].empty());
}

TEST_F(SceneTest, IndexedEdgeSearchAgreesWithQuadraticSearch)
{
    // A fixed seed keeps failures reproducible; each round is traced by number.
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        // Few distinct positions on a small grid, so that many sides meet,
        // including duplicated vertices, degenerate faces and -0.0.
        int vertexCount = 3 + static_cast<int>(random() % 40);
        int faceCount = 1 + static_cast<int>(random() % 120);
        int grid = 1 + static_cast<int>(random() % 3);
        std::vector<Vector3> vertices;
        for (int v = 0; v < vertexCount; ++v) {
            auto coordinate = [&]() {
                // With grid 2, random % 3 gives 0, 50 or 100, and a zero becomes -0.0 half the
                // time.
                float c = 50.0f * static_cast<float>(random() % static_cast<unsigned>(grid + 1));
                return (c == 0.0f && random() % 2) ? -0.0f : c;
            };
            vertices.push_back(Vector3{coordinate(), coordinate(), coordinate()});
        }
        // Every fifth round puts a NaN in vertex 0, which then matches no side.
        if (round % 5 == 0) vertices[0].y = std::numeric_limits<float>::quiet_NaN();
        std::vector<SceneFileFace> faces;
        for (int f = 0; f < faceCount; ++f) {
            auto pick = [&]() { return static_cast<std::uint16_t>(random() % static_cast<unsigned>(vertexCount)); };
            // Corners are picked independently, so faces with repeated corners occur.
            faces.push_back({pick(), pick(), pick(), 0});
        }
        auto scene = LoadMesh(Mapped(vertices, faces));
        ASSERT_TRUE(scene);
        ExpectSameEdgesAsQuadratic(scene->objects[0]);
    }
}

}  // namespace
