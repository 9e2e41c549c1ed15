// A scene and an SDK that pass every call to the real engine and watch the step calls:
// how often the game starts and polls for a step, whether it waited for the step before
// it released the scene, and a step that keeps reporting itself busy for a few polls.
#pragma once

#include "platform/physics/nx_physics.h"

namespace physicsprobe {

class ProbeScene : public NxScene {
 public:
  explicit ProbeScene(NxScene* real) : real_(real) {}
  ~ProbeScene() override = default;

  NxScene* real() const { return real_; }

  int simulateCalls = 0;
  int fetchCalls = 0;
  int busyPolls = 0;            // polls still to be answered "not finished"
  bool stepCollected = true;    // no step outstanding since the last fetch that said done

  NxActor* createActor(const NxActorDesc& desc) override { return real_->createActor(desc); }
  void releaseActor(NxActor& actor) override { real_->releaseActor(actor); }
  uint32_t getNbActors() const override { return real_->getNbActors(); }
  NxActor** getActors() override { return real_->getActors(); }
  NxMaterial* createMaterial(const NxMaterialDesc& desc) override {
    return real_->createMaterial(desc);
  }
  NxMaterial* getMaterialFromIndex(NxMaterialIndex index) override {
    return real_->getMaterialFromIndex(index);
  }
  uint32_t getNbMaterials() const override { return real_->getNbMaterials(); }
  void simulate(float seconds) override {
    ++simulateCalls;
    stepCollected = false;
    real_->simulate(seconds);
  }
  void flushStream() override { real_->flushStream(); }
  bool fetchResults(NxSimulationStatus status, bool block) override {
    ++fetchCalls;
    if (busyPolls > 0 && !block) {
      --busyPolls;
      return false;
    }
    const bool done = real_->fetchResults(status, block);
    if (done) stepCollected = true;
    return done;
  }

 private:
  NxScene* real_;
};

class ProbeSdk : public NxPhysicsSDK {
 public:
  ProbeSdk(NxPhysicsSDK* real, ProbeScene* scene) : real_(real), scene_(scene) {}
  ~ProbeSdk() override = default;

  bool sceneReleased = false;
  bool stepCollectedAtRelease = false;
  bool released = false;
  bool releasedAfterScene = false;

  bool setParameter(NxParameter parameter, float value) override {
    return real_->setParameter(parameter, value);
  }
  float getParameter(NxParameter parameter) const override {
    return real_->getParameter(parameter);
  }
  NxScene* createScene(const NxSceneDesc& desc) override { return real_->createScene(desc); }
  void releaseScene(NxScene& scene) override {
    if (&scene != scene_) return;
    sceneReleased = true;
    stepCollectedAtRelease = scene_->stepCollected;
    real_->releaseScene(*scene_->real());
  }
  NxTriangleMesh* createTriangleMesh(NxStream& stream) override {
    return real_->createTriangleMesh(stream);
  }
  NxConvexMesh* createConvexMesh(const NxConvexMeshDesc& desc) override {
    return real_->createConvexMesh(desc);
  }
  NxHeightField* createHeightField(const NxHeightFieldDesc& desc) override {
    return real_->createHeightField(desc);
  }
  void release() override {
    released = true;
    releasedAfterScene = sceneReleased;
    real_->release();
  }

 private:
  NxPhysicsSDK* real_;
  ProbeScene* scene_;
};

}  // namespace physicsprobe
