#include <DetourNavMeshQuery.h>
#include <DetourPathCorridor.h>
#include <gtest/gtest.h>

#include <cstring>

#include "tests/engine/nav/NavTestScene.h"

namespace {

using engine::NavWorld;

// A corridor of one polygon standing at a point of the mesh, as a path's end is left after a move.
void StandAt(dtPathCorridor& c, const NavWorld& nav, const glm::vec3& p) {
    const float ext[3] = {1, 1, 1};
    dtQueryFilter filter;
    dtPolyRef ref = 0;
    float on[3];
    ASSERT_TRUE(dtStatusSucceed(nav.Query()->findNearestPoly(&p.x, ext, &filter, &ref, on)) && ref != 0);
    c.reset(ref, on);
}

// The world's slide of a path's end matches the corridor's own move, bit for bit, whichever slide came
// before it.
TEST(NavPathSlide, EndsWhereTheCorridorsOwnMoveEnds) {
    engine::Scene scene;
    navtest::FloorWithWall(scene);
    NavWorld& nav = scene.Service<NavWorld>();
    nav.Build(engine::NavMeshSettings{});
    struct Case {
        glm::vec3 from, to;
        bool rebuildFirst;
    };
    // Each case differs from the one before it in one thing only.
    const Case cases[] = {
        {{-6, 0, 0}, {-3, 0, 0}, false},  // free
        {{-6, 0, 0}, {-3, 0, 0}, false},  // again
        {{-9, 0, 9}, {4, 0, 0}, false},   // round the wall's far end
        {{-6, 0, 0}, {4, 0, 0}, false},   // from the same polygon, too near the wall to look round it
        {{-6, 0, 0}, {-4, 0, 3}, false},  // another end
        {{-6, 0, 0}, {0, 0, 0}, false},   // into the wall
        {{-6, 0, 0}, {0, 0, 0}, true},    // the wall moved a little: the same polygon, another stop
    };
    engine::Object* wall = nullptr;
    scene.ForEachObject([&](engine::Object& o) {
        if (o.Name() == "Wall") wall = &o;
    });
    ASSERT_NE(wall, nullptr);
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "from " << k.from.x << "," << k.from.z << " to " << k.to.x << ","
                                        << k.to.z << (k.rebuildFirst ? " after a rebuild" : ""));
        if (k.rebuildFirst) {
            wall->GetTransform().SetPosition({0.6f, 1, 0});
            nav.Rebuild();
        }
        dtPathCorridor mine, theirs;
        ASSERT_TRUE(mine.init(256) && theirs.init(256));
        StandAt(mine, nav, k.from);
        StandAt(theirs, nav, k.from);
        dtQueryFilter filter;
        const bool moved = theirs.moveTargetPosition(&k.to.x, nav.Query(), &filter);
        EXPECT_EQ(nav.SlidePathEnd(mine, k.to), moved);
        EXPECT_EQ(std::memcmp(mine.getTarget(), theirs.getTarget(), 3 * sizeof(float)), 0)
            << mine.getTarget()[0] << "," << mine.getTarget()[2] << " vs " << theirs.getTarget()[0] << ","
            << theirs.getTarget()[2];
        ASSERT_EQ(mine.getPathCount(), theirs.getPathCount());
        EXPECT_EQ(std::memcmp(mine.getPath(), theirs.getPath(), sizeof(dtPolyRef) * mine.getPathCount()), 0);
    }
}

// Two paths can end at the same point of an edge, one in the polygon on each side of it; sliding back into
// the first polygon crosses the edge for one and not the other.
TEST(NavPathSlide, FromAnEdgeItDependsOnWhichSideThePathEnds) {
    engine::Scene scene;
    navtest::FloorWithWall(scene);
    NavWorld& nav = scene.Service<NavWorld>();
    nav.Build(engine::NavMeshSettings{});
    const glm::vec3 a(-8, 0, -8), b(8, 0, 8);
    dtQueryFilter filter;
    const float ext[3] = {1, 1, 1};
    dtPolyRef ra = 0, rb = 0;
    float pa[3], pb[3];
    nav.Query()->findNearestPoly(&a.x, ext, &filter, &ra, pa);
    nav.Query()->findNearestPoly(&b.x, ext, &filter, &rb, pb);
    dtPolyRef path[64];
    int npath = 0;
    ASSERT_TRUE(dtStatusSucceed(nav.Query()->findPath(ra, rb, pa, pb, &filter, path, &npath, 64)) &&
                npath > 1);
    // The first edge the path crosses, and the polygon beyond it.
    float pts[3 * 64];
    dtPolyRef refs[64];
    int npts = 0;
    nav.Query()->findStraightPath(pa, pb, path, npath, pts, nullptr, refs, &npts, 64,
                                  DT_STRAIGHTPATH_ALL_CROSSINGS);
    ASSERT_GT(npts, 2);
    const float* edge = &pts[3];
    for (dtPolyRef side : {path[0], refs[1]}) {
        SCOPED_TRACE(side == path[0] ? "ending before the edge" : "ending beyond it");
        dtPathCorridor mine, theirs;
        ASSERT_TRUE(mine.init(256) && theirs.init(256));
        mine.reset(side, edge);
        theirs.reset(side, edge);
        ASSERT_TRUE(theirs.moveTargetPosition(&a.x, nav.Query(), &filter));
        ASSERT_TRUE(nav.SlidePathEnd(mine, a));
        ASSERT_EQ(mine.getPathCount(), theirs.getPathCount());
        EXPECT_EQ(std::memcmp(mine.getPath(), theirs.getPath(), sizeof(dtPolyRef) * mine.getPathCount()), 0);
    }
}

}  // namespace
