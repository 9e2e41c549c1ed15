// Start-up and shutdown: main() builds every long-lived object of the game in one fixed
// order and keeps it in the globals below for the whole run; onExit releases the physics
// engine when the program ends. Every global here is written once during start-up (the
// pyramids also by key l) and never freed.
#pragma once

#include <cstdint>

struct Model;
class NxActor;
class KFbxSdkManager;

extern uint32_t shaderProgram;       // GL program of the parallax-mapping shader
extern KFbxSdkManager* fbxManager;   // FBX kit manager, shared by every model import
extern uint32_t laserTexture;        // GL texture of "laser.png"
extern int32_t* fontLarge;           // each: cell holding the first of 96 display lists
extern int32_t* fontMedium;
extern int32_t* fontSmall;

extern Model* trackPhysicsModel;     // "track_physics.fbx": cooked into the track actor
extern Model* trackRenderModel;
extern Model* trackPositionModel;    // waypoints only; never drawn, not in `models`
extern Model* cubeModel;
extern Model* columnsModel;
extern Model* skyModel;
extern Model* terrainModel;
extern Model* antigravSphereModel;
extern Model* antigravRing1Model;
extern Model* antigravRing2Model;
extern Model* antigravRing3Model;

// The drawable models in load order (slot 0 the glider's); the option keys copy the
// render options into each. 11 of the 20 slots are used after start-up.
constexpr int kMaxModels = 20;
extern Model* models[kMaxModels];
extern int32_t modelCount;

extern NxActor* trackActor;          // the static track actor; null without a scene
extern float trackMatrix[16];        // the track actor's pose, column-major
extern float* trackPositions;        // 3 floats per waypoint, world space after start-up

// Appends a drawable model to `models` (ignored when the list is full).
void appendModel(Model* model);

// The program's exit routine, registered with atexit by initWindow: waits for the
// outstanding physics step and releases the scene and SDK; does nothing before the
// physics world exists.
void onExit();

// One bitmap font of the game window: the first of 96 display lists (characters 32..127)
// in a new heap cell. Needs the window's GL context.
int32_t* makeFont(int height, int weight);

// The fixed-function state the game draws with: depth test, back-face culling, nicest
// perspective correction and ordinary alpha blending.
void initGlState();

// The world in start-up's order: the FBX kit manager, the physics world, the laser
// texture, the glider at its start pose, the track and scenery models (with the track
// actor) and both crate pyramids. Needs the window's GL context.
void createGameWorld();

// The track and scenery models in their fixed order, each drawable one appended to
// `models`; the track actor is cooked from the physics model right after it is loaded.
void loadTrackAndScenery();

// The track actor's pose into trackMatrix, and the waypoints moved into world space.
// Without a track actor (no physics scene, or a track mesh that could not be made) the
// track stays at the origin.
void placeTrack();

// The whole start-up in its fixed order, up to the main loop: window, GL state, shader,
// light, audio, menu, fonts, physics, glider, models, pyramids, waypoints, records, the
// first physics step and the cleared lap times.
void startGame(int* argc, char** argv);

// main(): start-up, then the window system's loop, which does not return in practice.
int runGame(int* argc, char** argv);
