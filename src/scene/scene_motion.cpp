// Posing a scene from its key tracks.
#include "scene/scene_motion.h"

#include "scene/scene.h"

void PoseCamera(SceneCamera& camera, float frame)
{
    if (camera.originTrack) camera.origin = camera.originTrack->Evaluate(frame);
    if (camera.rollTrack) camera.roll = camera.rollTrack->Evaluate(frame);
    if (camera.fovTrack) camera.fov = camera.fovTrack->Evaluate(frame);
    if (camera.targetTrack) camera.target = camera.targetTrack->Evaluate(frame);
}

void PoseLightsAndObjects(Scene& scene, float frame)
{
    for (OmniLight& light : scene.lights)
        if (light.positionTrack) light.position = light.positionTrack->Evaluate(frame);
    for (SceneObject& object : scene.objects) {
        if (object.positionTrack) object.position = object.positionTrack->Evaluate(frame);
        if (object.rotationTrack) object.rotationTrack->Evaluate(frame, object.rotation);
    }
}

void PoseScene(Scene& scene, float frame)
{
    for (SceneCamera& camera : scene.cameras) PoseCamera(camera, frame);
    PoseLightsAndObjects(scene, frame);
}
