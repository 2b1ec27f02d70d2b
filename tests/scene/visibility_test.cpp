/*
 * Tests how object-list files become visibility sets and how script procedures edit those sets and
 * attach them to cameras. SplitObjectList is checked alone first. The VisibilityTest fixture loads
 * two scene slots, writes each list into a fresh temporary folder and calls the procedure handlers
 * through a ProcContext and a TestParams block, reading returned set numbers from the result cell.
 * Sets live in show->visibility and are numbered in creation order from 0, so many expected
 * numbers depend on how many sets earlier steps made. Bad numbers, unreadable files, the set limit
 * and random input are checked as well.
 */
#include "scene_test_support.h"

#include "player/run.h"
#include "scene/visibility.h"
#include "support/param_block.h"

#include <random>
#include <string>
#include <vector>

namespace {

using Items = std::vector<std::int32_t>;

// Copies the characters unchanged, zero bytes included, because a string_view carries its own
// length instead of stopping at a terminator.
std::vector<std::uint8_t> Bytes(std::string_view text)
{
    return {text.begin(), text.end()};
}

// Reads the int32 a procedure returned through its result pointer; a null result fails the test
// and reads as 0 so the caller can go on.
std::int32_t CellOf(void* cell)
{
    EXPECT_NE(cell, nullptr);
    return cell ? *static_cast<std::int32_t*>(cell) : 0;
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Each case pairs raw file bytes with the names SplitObjectList must return. Only a carriage
// return ends a line, and one line feed directly after it is swallowed. Everything else stays in
// the name, including spaces, tabs, zero bytes and further line feeds.
TEST(ObjectListTest, LinesEndAtACarriageReturnWithAnOptionalLineFeed)
{
    using Names = std::vector<std::string>;
    struct Case {
        std::string_view file;
        Names names;
    } cases[] = {
        {"A\r\nB\r\nA\r\n", {"A", "B", "A"}},
        {"A\rB\rA\r", {"A", "B", "A"}},
        {"A\nB\n", {"A\nB\n"}},  // a line feed alone ends nothing
        {"A\r\nB", {"A", "B"}},  // a last line without a line end
        {"", {}},
        {"\r\n", {""}},
        {"A\r\n\r\nB", {"A", "", "B"}},
        {"A\r\r\nB", {"A", "", "B"}},
        {"A\r\n\nB\r\n", {"A", "\nB"}},  // one line feed belongs to the line end, the next to the name
        {"A\n\rB", {"A\n", "B"}},
        {" with space \t\r\n", {" with space \t"}},
        {std::string_view("A\0B\r", 4), {std::string("A\0B", 3)}},
    };
    for (const Case& c : cases) {
        // PrintToString escapes control characters, so a failing case shows which line ends it
        // had.
        SCOPED_TRACE(::testing::PrintToString(std::string(c.file)));
        EXPECT_EQ(SplitObjectList(Bytes(c.file)), c.names);
    }
}

TEST(ObjectListTest, EveryCutOfAFileReadsItsWholeLinesUnchanged)
{
    // Mixes both line ends, an empty line and a last line with no end, which gives five names.
    const std::string file = "first\r\nsecond one\rthird\r\n\r\nlast";
    const auto whole = SplitObjectList(Bytes(file));
    ASSERT_EQ(whole.size(), 5u);
    // The cut runs up to file.size() inclusive, so the whole file is checked too; for example, a
    // cut of 8 reads {"first", "s"}, and "s" begins whole[1].
    for (std::size_t cut = 0; cut <= file.size(); ++cut) {
        SCOPED_TRACE(cut);
        const auto names = SplitObjectList(Bytes(std::string_view(file).substr(0, cut)));
        ASSERT_LE(names.size(), whole.size());
        // Every name but the last of a cut file is a whole line; the last is a
        // beginning of the line it was cut in.
        for (std::size_t i = 0; i + 1 < names.size(); ++i) EXPECT_EQ(names[i], whole[i]);
        if (!names.empty()) {
            // rfind(part, 0) only tries a match at position 0, so a result of 0 means the cut name
            // is a prefix of the whole line.
            EXPECT_EQ(whole[names.size() - 1].rfind(names.back(), 0), 0u);
        }
    }
}

// Slot 0: objects "A", "B", "C", "with space", cameras "cam", "cam2".
// Slot 1: no objects, one camera. The working directory is a fresh folder.
class VisibilityTest : public SceneTest {
protected:
    // ResetRun comes first so each test starts from a fresh show. Only slot 0 gets
    // PrepareSceneGroups. sceneCount is set to 2 so that slot numbers 2 and above name no loaded
    // scene.
    void SetUp() override
    {
        ResetRun();
        SceneFile first;
        first.materials.push_back(NamedMaterial("mat"));
        // The meshes come first, so object indices 0 to 3 are A, B, C and "with space"; the two
        // cameras are never listed in a set.
        first.objects = {MeshObject("A", TriangleMesh()), MeshObject("B", TriangleMesh()),
                         MeshObject("C", CubeMesh()), MeshObject("with space", TriangleMesh()),
                         {"cam", {}, SceneFileCamera{}, {}}, {"cam2", {}, SceneFileCamera{}, {}}};
        SceneFile empty;
        // Slot 1 holds only a camera, so its full set is empty.
        empty.objects = {{"only", {}, SceneFileCamera{}, {}}};
        ASSERT_TRUE(ReadSceneData(show->scenes->scenes[0], WriteSceneFile(first)));
        ASSERT_TRUE(ReadSceneData(show->scenes->scenes[1], WriteSceneFile(empty)));
        PrepareSceneGroups(show->scenes->scenes[0]);
        show->scenes->sceneCount = 2;
    }
    // Writes the list file and runs VisibleLoad on it.
    std::int32_t LoadList(std::string_view text, std::int32_t scene = 0)
    {
        // Every call overwrites the same file, so a new set reflects only the text passed to this
        // call.
        dir.Write("list.txt", text);
        TestParams p{scene, "list.txt"};
        // The block carries the scene slot and the file name; the cell holds the new set number,
        // or -1 when the handler refuses.
        return CellOf(ProcVisibleLoad(ctx, &p.block));
    }
    // Writes the list file and runs Visible or Invisible on set `set`.
    void Edit(ProcHandler proc, std::int32_t set, std::string_view text)
    {
        dir.Write("edit.txt", text);
        TestParams p{set, "edit.txt"};
        // Visible and Invisible give back no result cell, so any non-null return is a failure.
        EXPECT_EQ(proc(ctx, &p.block), nullptr);
    }
    // Returns a copy of the set's object indices; a missing set fails the test and reads as empty.
    Items ItemsOf(std::int32_t set)
    {
        VisibilitySet* s = VisibilitySetAt(*show->visibility, set);
        EXPECT_NE(s, nullptr);
        return s ? s->items : Items{};
    }
    TempDir dir{true};
    Scene& scene = show->scenes->scenes[0];
    ProcContext ctx{*show};
};

// Every load makes a new set, so the expected numbers count up from 0 across cases. Names must
// match whole lines exactly and case-sensitively. Unknown names, empty lines and camera names add
// nothing, while duplicates stay in file order.
TEST_F(VisibilityTest, VisibleLoadListsTheNamedObjectsInFileOrder)
{
    struct Case {
        std::string_view file;
        Items items;
    } cases[] = {
        {"A\r\nB\r\nA\r\n", {0, 1, 0}},
        {"A\rB\rA\r", {0, 1, 0}},
        {"A\nB\n", {}},
        {"C\r\nwith space\r\nB", {2, 3, 1}},
        {"a\r\nnobody\r\n\r\ncam\r\nB \r\n", {}},  // exact names only; cameras are not objects
        {"", {}},
        // More entries than the scene has objects: all are kept.
        {"A\rA\rA\rB\rB\rC\rC\rwith space\rA\r", {0, 0, 0, 1, 1, 2, 2, 3, 0}},
    };
    std::int32_t expectedNumber = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.file)));
        const std::int32_t number = LoadList(c.file);
        EXPECT_EQ(number, expectedNumber++);
        EXPECT_EQ(ItemsOf(number), c.items);
        // Each set remembers the scene slot it was loaded from.
        EXPECT_EQ(VisibilitySetAt(*show->visibility, number)->scene, 0);
    }
}

TEST_F(VisibilityTest, VisibleLoadLogsEverySearch)
{
    LogCapture log;
    EXPECT_EQ(LoadList("B\r\nZ\r\n"), 0);
    // The log names the file. It then reports each search and, on success, prints the found name
    // on its own line. It ends with the new set number. Z is reported as not found and adds
    // nothing.
    EXPECT_EQ(log.Text(), "BIN=list.txt\nSearching for 'B'...GOT IT\nB\nSearching for 'Z'...ERROR : not found\nVisIndex 0\n");
}

TEST_F(VisibilityTest, VisibleCreateHoldsEveryObjectInOrder)
{
    TestParams all{0};
    TestParams none{1};
    // Numbering follows creation order across slots: slot 0's full set is 0 and slot 1's is 1.
    EXPECT_EQ(CellOf(ProcVisibleCreate(ctx, &all.block)), 0);
    EXPECT_EQ(CellOf(ProcVisibleCreate(ctx, &none.block)), 1);
    EXPECT_EQ(ItemsOf(0), (Items{0, 1, 2, 3}));
    EXPECT_EQ(ItemsOf(1), Items{});
    EXPECT_EQ(VisibilitySetAt(*show->visibility, 1)->scene, 1);
    EXPECT_EQ(show->visibility->count, 2);
}

// One set is edited in turn, each case starting from the previous result. Invisible removes the
// first occurrence of a listed name. Visible appends a name only when it is absent, so a name
// repeated in one file is added once.
TEST_F(VisibilityTest, InvisibleAndVisibleEditASet)
{
    struct Case {
        ProcHandler proc;
        std::string_view file;
        Items after;
    } cases[] = {
        {ProcInvisible, "A\r\n", {1, 0}},                      // only the first A goes
        {ProcInvisible, "C\r\nnobody\r\nwith space", {1, 0}},  // absent or unknown: nothing changes
        {ProcVisible, "B\r\n", {1, 0}},                        // already there
        {ProcVisible, "C\r\nnobody\rB\rC\r", {1, 0, 2}},        // a new one goes to the end, once
        {ProcInvisible, "A\rA\rA\r", {1, 2}},
        {ProcVisible, "with space\nA", {1, 2}},                // one name with a line feed in it
        {ProcVisible, "with space\r\nA", {1, 2, 3, 0}},
        {ProcInvisible, "A\r\nB\r\nC\r\nwith space\r\n", {}},
        {ProcVisible, "", {}},
    };
    // Starting with A twice shows that Invisible drops only the first A.
    const std::int32_t set = LoadList("A\r\nB\r\nA\r\n");
    ASSERT_EQ(ItemsOf(set), (Items{0, 1, 0}));
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.file)));
        Edit(c.proc, set, c.file);
        EXPECT_EQ(ItemsOf(set), c.after);
    }
}

TEST_F(VisibilityTest, UnreadableListFilesAreEmptyLists)
{
    // Tries a missing file, a path that leaves the working folder and an absolute path; each must
    // load as an empty list.
    for (const char* name : {"absent.txt", "../outside.txt", "/etc/hostname"}) {
        SCOPED_TRACE(name);
        TestParams load{0, name};
        const std::int32_t number = CellOf(ProcVisibleLoad(ctx, &load.block));
        ASSERT_GE(number, 0);
        EXPECT_EQ(ItemsOf(number), Items{});
        TestParams all{0};
        // A full set is made per name, so the check below shows that neither edit added or removed
        // anything.
        const std::int32_t full = CellOf(ProcVisibleCreate(ctx, &all.block));
        TestParams edit{full, name};
        ProcVisible(ctx, &edit.block);
        ProcInvisible(ctx, &edit.block);
        EXPECT_EQ(ItemsOf(full), (Items{0, 1, 2, 3}));
    }
}

TEST_F(VisibilityTest, CamerasTakeSetsOfTheSetsScene)
{
    TestParams create0{0};
    TestParams create1{1};
    const std::int32_t set0 = CellOf(ProcVisibleCreate(ctx, &create0.block));
    const std::int32_t set1 = CellOf(ProcVisibleCreate(ctx, &create1.block));
    struct Case {
        ProcHandler proc;
        std::int32_t camera, set;
        // A pointer to member lets one loop check whichever of the three set fields the handler is
        // meant to write.
        std::int32_t SceneCamera::*field;
        Scene* scene;
    } cases[] = {
        {ProcCameraVis, 1, set0, &SceneCamera::visibleSet, &show->scenes->scenes[0]},
        {ProcCameraShad, 0, set0, &SceneCamera::shadowSet, &show->scenes->scenes[0]},
        {ProcCameraMirrorVis, 1, set0, &SceneCamera::mirrorSet, &show->scenes->scenes[0]},
        {ProcCameraVis, 0, set1, &SceneCamera::visibleSet, &show->scenes->scenes[1]},
    };
    for (const Case& c : cases) {
        TestParams p{c.camera, c.set};
        EXPECT_EQ(c.proc(ctx, &p.block), nullptr);
        EXPECT_EQ(c.scene->cameras[static_cast<std::size_t>(c.camera)].*c.field, c.set);
    }
    // These show that each handler writes only its own field on its own camera; -1 means no set.
    EXPECT_EQ(show->scenes->scenes[0].cameras[0].visibleSet, -1);
    EXPECT_EQ(show->scenes->scenes[0].cameras[1].shadowSet, -1);
}

TEST_F(VisibilityTest, NumbersThatNameNothingChangeNothing)
{
    // This is set 0 and the only set, so set 1 and higher name nothing.
    const std::int32_t set = LoadList("B\r");
    LogCapture log;
    struct Case {
        ProcHandler proc;
        std::int32_t first, second;
        const char* logged;
    } cases[] = {
        {ProcCameraVis, 2, set, "ERROR : CameraVis: scene 0 has no camera 2\n"},
        {ProcCameraShad, -1, set, "ERROR : CameraShad: scene 0 has no camera -1\n"},
        {ProcCameraMirrorVis, 0, 1, "ERROR : CameraMirrorVis: no visibility set 1\n"},
        {ProcCameraVis, 0, -1, "ERROR : CameraVis: no visibility set -1\n"},
        {ProcTest, 5, set, "ERROR : Test: scene 0 has no camera 5\n"},
        {ProcTest, 0, 100, "ERROR : Test: no visibility set 100\n"},
    };
    for (const Case& c : cases) {
        TestParams p{c.first, c.second};
        EXPECT_EQ(c.proc(ctx, &p.block), nullptr);
        EXPECT_TRUE(Contains(log.Text(), c.logged)) << c.logged;
    }
    for (std::int32_t number : {-1, 1, 7}) {
        TestParams edit{number, "list.txt"};
        ProcVisible(ctx, &edit.block);
        ProcInvisible(ctx, &edit.block);
        // Both Visible and Invisible must log a refusal for each bad number.
        EXPECT_TRUE(Contains(log.Text(), "ERROR : Visible: no visibility set " + std::to_string(number) + "\n"));
        EXPECT_TRUE(Contains(log.Text(), "ERROR : Invisible: no visibility set " + std::to_string(number) + "\n"));
    }
    // Slot 2 is the first slot past sceneCount. Both create and load must return -1, and the
    // checked message carries the VisibleLoad prefix.
    for (std::int32_t number : {-1, 2, 20}) {
        TestParams create{number};
        TestParams load{number, "list.txt"};
        EXPECT_EQ(CellOf(ProcVisibleCreate(ctx, &create.block)), -1);
        EXPECT_EQ(CellOf(ProcVisibleLoad(ctx, &load.block)), -1);
        EXPECT_TRUE(Contains(log.Text(), "ERROR : VisibleLoad: no scene " + std::to_string(number) + " is loaded\n"));
    }
    // After all the refused calls there is still one set, holding only B, and no camera on either
    // slot has a set.
    EXPECT_EQ(show->visibility->count, 1);
    EXPECT_EQ(ItemsOf(set), Items{1});
    for (const Scene* s : {&show->scenes->scenes[0], &show->scenes->scenes[1]})
        for (const SceneCamera& camera : s->cameras) {
            EXPECT_EQ(camera.visibleSet, -1);
            EXPECT_EQ(camera.shadowSet, -1);
            EXPECT_EQ(camera.mirrorSet, -1);
        }
}

TEST_F(VisibilityTest, TestLogsTheFirstObjectOfTheCamerasVisibleSet)
{
    const std::int32_t set = LoadList("C\rA\r");
    const std::int32_t empty = LoadList("");
    struct Case {
        std::int32_t visibleSet;
        std::string logged;
    } cases[] = {{-1, ""}, {empty, ""}, {set, "CamVisObj0 2 name C\n"}};
    for (const Case& c : cases) {
        scene.cameras[1].visibleSet = c.visibleSet;
        LogCapture log;
        // The second parameter only has to name an existing set, and `empty` does.
        TestParams p{1, empty};
        EXPECT_EQ(ProcTest(ctx, &p.block), nullptr);
        EXPECT_EQ(log.Text(), c.logged);
    }
    // The camera sees later edits of its set.
    Edit(ProcInvisible, set, "C\r\n");
    LogCapture log;
    TestParams p{1, set};
    ProcTest(ctx, &p.block);
    EXPECT_EQ(log.Text(), "CamVisObj0 0 name A\n");
}

TEST_F(VisibilityTest, AHundredAndFirstSetIsRefused)
{
    dir.Write("list.txt", "A\r");
    // Even rounds use VisibleLoad and odd rounds VisibleCreate, showing that both share one
    // numbering and one limit, with numbers 0 to kMaxVisibilitySets - 1.
    for (std::int32_t i = 0; i < kMaxVisibilitySets; ++i) {
        TestParams create{0};
        TestParams load{0, "list.txt"};
        ProcHandler proc = i % 2 ? ProcVisibleCreate : ProcVisibleLoad;
        EXPECT_EQ(CellOf(proc(ctx, i % 2 ? &create.block : &load.block)), i);
    }
    LogCapture log;
    TestParams create{0};
    TestParams load{0, "list.txt"};
    EXPECT_EQ(CellOf(ProcVisibleCreate(ctx, &create.block)), -1);
    EXPECT_EQ(CellOf(ProcVisibleLoad(ctx, &load.block)), -1);
    EXPECT_EQ(show->visibility->count, kMaxVisibilitySets);
    const std::string text = log.Text();
    EXPECT_TRUE(Contains(text, "ERROR : VisibleCreate: all 100 visibility sets are made\n"));
    EXPECT_TRUE(Contains(text, "ERROR : VisibleLoad: all 100 visibility sets are made\n"));
    // A refused load stops before searching, so no search or set number is logged.
    EXPECT_FALSE(Contains(text, "VisIndex"));
    EXPECT_FALSE(Contains(text, "Searching"));

    // The sets name scene slots, so they go with the show that holds the
    // slots: a new show has none.
    show = NewShow();
    EXPECT_EQ(show->visibility->count, 0);
    EXPECT_EQ(VisibilitySetAt(*show->visibility, 0), nullptr);
}

TEST_F(VisibilityTest, RandomListFilesAreReadWithoutHarm)
{
    // A fixed seed makes every run see the same 200 files.
    std::mt19937 random(99);
    // The explicit length of 19 keeps the final zero byte in the alphabet.
    constexpr std::string_view alphabet("ABC \r\n\r\nwith space\0", 19);
    const std::int32_t set = LoadList("A\rB\rC\r");
    for (int round = 0; round < 200; ++round) {
        std::string file(random() % 64, '\0');
        // Odd rounds use arbitrary bytes; even rounds draw from the alphabet so that real names
        // and line ends come up often.
        for (char& ch : file) ch = round % 2 ? static_cast<char>(random()) : alphabet[random() % alphabet.size()];
        // Only the first 90 rounds load a set; together with the one above that makes 91 sets,
        // under the 100-set limit.
        if (round < 90) {
            const std::int32_t number = LoadList(file);
            ASSERT_GE(number, 0);
            for (std::int32_t i : ItemsOf(number)) EXPECT_TRUE(i >= 0 && i < 4);
        }
        // Two rounds in three run Visible and the third runs Invisible, all on the same set.
        Edit(round % 3 ? ProcVisible : ProcInvisible, set, file);
        for (std::int32_t i : ItemsOf(set)) EXPECT_TRUE(i >= 0 && i < 4);
    }
}

}  // namespace
