/*
 * Checks Matrix4x4 by building matrices from known parts and comparing what they do to points with
 * results worked out another way. One shared table of position, rotation and scale drives the
 * composition, inverse and decomposition tests. The rest pin down the storage layout, the answers
 * for singular matrices and bad indices, and the projection and camera matrices, which are checked
 * by where chosen points land in clip space.
 */
#include "tests/support/MathExpect.h"

#include "platform/core/Log.h"

#include <vector>

namespace platform {
namespace {

using testing_support::Near;
using testing_support::SameRotation;

// One set of inputs for Matrix4x4::TRS, with scale applied first and position last.
struct Transform {
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
};

// The rows range from identity through uneven scale to a far position with a small scale. The last
// one has a single negative factor, so its determinant is -2 and the mirror case is covered.
const std::vector<Transform> TRANSFORMS = {
    {{0, 0, 0}, Quaternion::Identity(), {1, 1, 1}},
    {{5, -2, 8}, Quaternion::Euler(0, 90, 0), {1, 1, 1}},
    {{-3, 4, 1}, Quaternion::Euler(30, -70, 15), {2, 0.5f, 3}},
    {{100, 0, -250}, Quaternion::AngleAxis(200, {1, 2, -1}), {0.1f, 0.1f, 0.1f}},
    {{1, 2, 3}, Quaternion::Euler(-45, 10, 170), {-2, 1, 1}}, // mirrored
};

TEST(Matrix4x4Test, TrsScalesThenRotatesThenMoves) {
    for (const Transform& t : TRANSFORMS) {
        SCOPED_TRACE(testing::Message() << "TRS " << t.position << " " << t.rotation << " " << t.scale);
        Matrix4x4 m = Matrix4x4::TRS(t.position, t.rotation, t.scale);
        for (Vector3 p : {Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{0.5f, -2, 3}}) {
            // Worked out without any matrix, so it is an independent reference for the order
            // scale, rotate, move.
            Vector3 expected = t.position + t.rotation * Vector3::Scale(t.scale, p);
            EXPECT_TRUE(Near(m.MultiplyPoint3x4(p), expected, 1e-3f));
            // For a TRS matrix the bottom row is 0, 0, 0, 1, so w stays 1 and the full point
            // transform agrees with the 3x4 one.
            EXPECT_TRUE(Near(m.MultiplyPoint(p), expected, 1e-3f));
            // Directions ignore the translation, so the position is absent from the expected
            // value.
            EXPECT_TRUE(Near(m.MultiplyVector(p), t.rotation * Vector3::Scale(t.scale, p), 1e-3f));
        }
        // With column vectors the rightmost factor acts first, so the scale stands last in the
        // product.
        Matrix4x4 composed =
            Matrix4x4::Translate(t.position) * Matrix4x4::Rotate(t.rotation) * Matrix4x4::Scale(t.scale);
        EXPECT_TRUE(Near(composed, m, 1e-4f));
        // A rotation has determinant 1 and a translation adds nothing, which leaves the product of
        // the scales: 2 * 0.5 * 3 = 3 for the third row.
        EXPECT_NEAR(m.Determinant(), t.scale.x * t.scale.y * t.scale.z, 1e-3f);
    }
}

TEST(Matrix4x4Test, InverseRoundTrips) {
    for (const Transform& t : TRANSFORMS) {
        SCOPED_TRACE(testing::Message() << "TRS " << t.position << " " << t.rotation << " " << t.scale);
        Matrix4x4 m = Matrix4x4::TRS(t.position, t.rotation, t.scale);
        Matrix4x4 inverse = m.Inverse();
        EXPECT_TRUE(Near(m * inverse, Matrix4x4::Identity(), 1e-4f));
        EXPECT_TRUE(Near(inverse * m, Matrix4x4::Identity(), 1e-3f)); // far from the origin: float noise
        Vector3 p{7, -1, 2};
        EXPECT_TRUE(Near(inverse.MultiplyPoint3x4(m.MultiplyPoint3x4(p)), p, 1e-3f));
        EXPECT_TRUE(Near(inverse.Inverse(), m, 1e-3f));
    }
}

TEST(Matrix4x4Test, DecomposesBackIntoItsParts) {
    for (const Transform& t : TRANSFORMS) {
        SCOPED_TRACE(testing::Message() << "TRS " << t.position << " " << t.rotation << " " << t.scale);
        Matrix4x4 m = Matrix4x4::TRS(t.position, t.rotation, t.scale);
        EXPECT_EQ(m.GetPosition(), t.position);
        EXPECT_TRUE(Near(m.GetColumn(3), Vector4(t.position, 1)));
        // The sign of a scale is not recovered: the mirrored row goes in as (-2, 1, 1) and must
        // read back as (2, 1, 1), while its rotation must still match the one put in.
        Vector3 absScale{Mathf::Abs(t.scale.x), Mathf::Abs(t.scale.y), Mathf::Abs(t.scale.z)};
        EXPECT_TRUE(Near(m.LossyScale(), absScale));
        EXPECT_TRUE(SameRotation(m.Rotation(), t.rotation, 0.01f));
    }
}

TEST(Matrix4x4Test, LayoutIsColumnMajorWithRowColumnAccess) {
    Matrix4x4 m = Matrix4x4::Translate({4, 5, 6});
    EXPECT_EQ(m(0, 3), 4);
    EXPECT_EQ(m(1, 3), 5);
    EXPECT_EQ(m(2, 3), 6);
    // The flat index is row + 4 * column, so (0, 3) is 12 and (2, 3) is 14; the translation fills
    // the fourth column.
    EXPECT_EQ(m.m[12], 4);
    EXPECT_EQ(m.m[14], 6);
    EXPECT_TRUE(Near(m.GetRow(0), {1, 0, 0, 4}));
    Matrix4x4 t = m.Transpose();
    EXPECT_EQ(t(3, 0), 4);
    EXPECT_EQ(t.Transpose(), m);
    // Writes through the accessor into the bottom row. This comes after the transpose checks,
    // which need the plain translation, and it feeds the last check below.
    m(3, 0) = 2;
    EXPECT_EQ(m.m[3], 2);
    EXPECT_EQ(Matrix4x4(), Matrix4x4::Identity()) << "a fresh matrix transforms nothing";
    // x is 1 + 4 = 5, y and z are the translation 5 and 6, and w is 2 * 1 + 1 = 3 because of the 2
    // just written into the bottom row.
    EXPECT_TRUE(Near(m * Vector4(1, 0, 0, 1), {5, 5, 6, 3}));
}

// A zero scale on y flattens space, so the determinant is 0 and no inverse exists. The answers are
// fixed fallbacks: the zero matrix, and an identity rotation even though a 45 degree turn went in.
TEST(Matrix4x4Test, SingularMatrixInvertsToZero) {
    Matrix4x4 flat = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(0, 45, 0), {1, 0, 1});
    EXPECT_EQ(flat.Inverse(), Matrix4x4::Zero());
    EXPECT_EQ(flat.Rotation(), Quaternion::Identity());
}

TEST(Matrix4x4Test, BadElementIndexIsReportedAndClamped) {
    LogCapture log;
    Log::SetEcho(false);
    Matrix4x4 m = Matrix4x4::Translate({4, 5, 6});
    // Column 4 is clamped to 3, so this reads the x translation, 4.
    EXPECT_EQ(m(0, 4), 4);
    // Column 9 is clamped to the translation column as well, whose w is 1. The whole call may log
    // one error only, as the count of 2 below shows.
    EXPECT_EQ(m.GetColumn(9).w, 1);
    // The echo setting belongs to Log and not to this test, so it is switched back on before the
    // test ends.
    Log::SetEcho(true);
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Matrix4x4: element (0, 4)"));
}

TEST(Matrix4x4Test, PerspectiveMapsTheFrustumOntoClipSpace) {
    // 90 degrees vertical, twice as wide as high: at depth z the frustum spans y = +-z and x = +-2z.
    const float zNear = 1, zFar = 101;
    Matrix4x4 p = Matrix4x4::Perspective(90, 2, zNear, zFar);
    struct Case {
        Vector3 view;
        Vector3 ndc;
    };
    // With these planes the expected depth is 1.02 - 2.02 / z: -1 at z = 1, 0.818 at z = 10 and 1
    // at z = 101. Sideways, x is divided by 2z and y by z, so (20, 0, 10) lands on x = 1.
    const std::vector<Case> cases = {
        {{0, 0, zNear}, {0, 0, -1}},
        {{0, 0, zFar}, {0, 0, 1}},
        {{0, 10, 10}, {0, 1, -1 + 2 * 0.9091f}},
        {{20, 0, 10}, {1, 0, 0.8182f}},
        {{-4, -2, 2}, {-1, -1, 0.0099f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "view " << c.view);
        Vector4 clip = p * Vector4(c.view, 1);
        EXPECT_NEAR(clip.w, c.view.z, 1e-4f) << "clip w carries the depth";
        // MultiplyPoint divides by w, which turns the clip position into the normalized one.
        EXPECT_TRUE(Near(p.MultiplyPoint(c.view), c.ndc, 1e-3f));
    }
    EXPECT_LT((p * Vector4(0, 0, -5, 1)).w, 0) << "points behind the camera have negative w";
}

TEST(Matrix4x4Test, OrthoMapsTheBoxOntoClipSpace) {
    Matrix4x4 o = Matrix4x4::Ortho(-4, 4, -3, 3, 0.5f, 10.5f);
    EXPECT_TRUE(Near(o.MultiplyPoint({-4, -3, 0.5f}), {-1, -1, -1}));
    EXPECT_TRUE(Near(o.MultiplyPoint({4, 3, 10.5f}), {1, 1, 1}));
    // Depth is linear here: 5.5 lies midway between 0.5 and 10.5 and maps to 0, unlike the
    // perspective case.
    EXPECT_TRUE(Near(o.MultiplyPoint({0, 0, 5.5f}), {0, 0, 0}));
}

TEST(Matrix4x4Test, LookAtPlacesACameraThatSeesItsTarget) {
    Vector3 eye{10, 8, -6};
    Vector3 target{2, 0, 3};
    Matrix4x4 cameraToWorld = Matrix4x4::LookAt(eye, target);
    float distance = Vector3::Distance(eye, target);
    // The camera looks along its local +z, so a point straight ahead at the eye's distance, about
    // 14.46, must be the target.
    EXPECT_TRUE(Near(cameraToWorld.MultiplyPoint3x4({0, 0, distance}), target, 1e-3f));
    // LookAt yields camera to world; the view matrix a projection needs is its inverse.
    Matrix4x4 viewProjection = Matrix4x4::Perspective(60, 16.0f / 9.0f, 0.3f, 100) * cameraToWorld.Inverse();
    Vector3 ndc = viewProjection.MultiplyPoint(target);
    EXPECT_NEAR(ndc.x, 0, 1e-4f);
    EXPECT_NEAR(ndc.y, 0, 1e-4f);
    EXPECT_GT(ndc.z, -1);
    EXPECT_LT(ndc.z, 1);
    // Something above the target shows higher on screen; something to the camera's right shows right.
    EXPECT_GT(viewProjection.MultiplyPoint(target + Vector3::Up()).y, 0);
    Vector3 right = cameraToWorld.MultiplyVector(Vector3::Right());
    EXPECT_GT(viewProjection.MultiplyPoint(target + right).x, 0);
}

} // namespace
} // namespace platform
