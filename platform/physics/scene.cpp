// A scene: its actors and materials, the command queue that holds writes while a step
// runs, and the worker thread that runs the steps.
#include <algorithm>
#include <cmath>

#include "platform/physics/engine.h"

namespace nxbullet {
namespace {

bool finiteNonNegative(float v) { return v >= 0.0f && std::isfinite(v); }

bool validBody(const NxBodyDesc& b) {
  return isRigid(b.massLocalPose) && b.massSpaceInertia.isFinite() && std::isfinite(b.mass) &&
         b.mass >= 0.0f && b.linearVelocity.isFinite() && b.angularVelocity.isFinite() &&
         finiteNonNegative(b.wakeUpCounter) && finiteNonNegative(b.linearDamping) &&
         finiteNonNegative(b.angularDamping);
}

bool validMaterial(const NxMaterialDesc& m) {
  return finiteNonNegative(m.dynamicFriction) && finiteNonNegative(m.staticFriction) &&
         finiteNonNegative(m.restitution) && finiteNonNegative(m.dynamicFrictionV) &&
         finiteNonNegative(m.staticFrictionV) && m.dirOfAnisotropy.isFinite() &&
         m.frictionCombineMode >= NX_CM_AVERAGE && m.frictionCombineMode <= NX_CM_MAX &&
         m.restitutionCombineMode >= NX_CM_AVERAGE && m.restitutionCombineMode <= NX_CM_MAX;
}

}  // namespace

SceneImpl::SceneImpl(SdkImpl* sdk, const NxSceneDesc& desc) : sdk_(sdk), desc_(desc) {
  collisionConfig_ = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher_ = std::make_unique<btCollisionDispatcher>(collisionConfig_.get());
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(),
                                                     solver_.get(), collisionConfig_.get());
  world_->setGravity(toBt(desc.gravity));
  materials_.push_back(std::make_unique<MaterialImpl>(this, 0, NxMaterialDesc()));
  worker_ = std::thread(&SceneImpl::workerLoop, this);
}

SceneImpl::~SceneImpl() {
  waitForStep();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  wake_.notify_all();
  worker_.join();
  for (NxActor* actor : actors_) delete static_cast<ActorImpl*>(actor);
}

NxActor* SceneImpl::createActor(const NxActorDesc& desc) {
  const bool dynamic = desc.body != nullptr;
  if (desc.shapes.empty() || !isRigid(desc.globalPose) || !finiteNonNegative(desc.density) ||
      (dynamic && !validBody(*desc.body)))
    return nullptr;
  for (const NxShapeDesc* shape : desc.shapes)
    if (shape == nullptr || !validShapeDesc(*shape, dynamic) ||
        material(shape->materialIndex) == nullptr)
      return nullptr;
  auto* actor = new ActorImpl(this, desc);
  if (dynamic && !actor->hasMass()) {
    delete actor;
    return nullptr;
  }
  actors_.push_back(actor);
  submit([actor] { actor->attach(); });
  return actor;
}

void SceneImpl::releaseActor(NxActor& actor) {
  auto it = std::find(actors_.begin(), actors_.end(), &actor);
  if (it == actors_.end()) return;  // not ours, or released already
  actors_.erase(it);
  auto* impl = static_cast<ActorImpl*>(&actor);
  submit([this, impl] {
    for (ActorImpl* other : simActors_) other->forgetContactsWith(impl);
    delete impl;
  });
}

NxMaterial* SceneImpl::createMaterial(const NxMaterialDesc& desc) {
  if (materials_.size() > 0xFFFF || !validMaterial(desc)) return nullptr;
  const auto index = NxMaterialIndex(materials_.size());
  materials_.push_back(std::make_unique<MaterialImpl>(this, index, desc));
  return materials_.back().get();
}

NxMaterial* SceneImpl::getMaterialFromIndex(NxMaterialIndex index) {
  return index < materials_.size() ? materials_[index].get() : nullptr;
}

const MaterialImpl* SceneImpl::material(NxMaterialIndex index) const {
  return index < materials_.size() ? materials_[index].get() : nullptr;
}

void SceneImpl::materialChanged(NxMaterialIndex index) {
  submit([this, index] {
    for (ActorImpl* actor : simActors_)
      if (actor->usesMaterial(index)) actor->applyMaterial();
  });
}

void MaterialImpl::setRestitution(float value) {
  if (!(value >= 0.0f) || !std::isfinite(value)) return;
  desc_.restitution = value;
  changed();
}

void MaterialImpl::setStaticFriction(float value) {
  if (!(value >= 0.0f) || !std::isfinite(value)) return;
  desc_.staticFriction = value;
  changed();
}

void MaterialImpl::setDynamicFriction(float value) {
  if (!(value >= 0.0f) || !std::isfinite(value)) return;
  desc_.dynamicFriction = value;
  changed();
}

void MaterialImpl::changed() { scene_->materialChanged(index_); }

void SceneImpl::submit(std::function<void()> command) {
  if (outstanding_)
    queue_.push_back(std::move(command));
  else
    command();
}

void SceneImpl::applyQueue() {
  std::vector<std::function<void()>> commands;
  commands.swap(queue_);
  for (auto& command : commands) command();
}

void SceneImpl::addSimActor(ActorImpl* actor) { simActors_.push_back(actor); }

void SceneImpl::removeSimActor(ActorImpl* actor) {
  simActors_.erase(std::remove(simActors_.begin(), simActors_.end(), actor), simActors_.end());
}

// ---- The step ---------------------------------------------------------------------------

void SceneImpl::simulate(float seconds) {
  if (outstanding_) return;
  if (!(seconds >= 0.0f) || !std::isfinite(seconds)) seconds = 0.0f;
  // Touching solids may overlap by both their skins before the solver pushes them apart,
  // so that bodies placed skin to skin (the crate pyramids) rest where they are put.
  world_->getSolverInfo().m_linearSlop = btScalar(2.0f * sdk_->skinWidth());
  outstanding_ = true;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    done_.store(false, std::memory_order_relaxed);
    requestSeconds_ = seconds;
    requested_.store(true, std::memory_order_release);
  }
  wake_.notify_one();
}

bool SceneImpl::fetchResults(NxSimulationStatus, bool block) {
  if (!outstanding_) return true;
  if (!done_.load(std::memory_order_acquire)) runStepIfNotTaken();
  if (!done_.load(std::memory_order_acquire)) {
    if (!block) return false;
    std::unique_lock<std::mutex> lock(mutex_);
    finished_.wait(lock, [this] { return done_.load(std::memory_order_acquire); });
  }
  outstanding_ = false;
  applyQueue();
  for (NxActor* actor : actors_) static_cast<ActorImpl*>(actor)->refreshSnapshot();
  return true;
}

void SceneImpl::waitForStep() { fetchResults(NX_RIGID_BODY_FINISHED, true); }

// The caller is waiting for a step the worker has not begun yet (it is still waking):
// the caller runs it itself rather than wait for the worker to be scheduled.
void SceneImpl::runStepIfNotTaken() {
  if (!requested_.load(std::memory_order_acquire)) return;  // taken: no lock per poll
  float seconds = 0.0f;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!requested_.load(std::memory_order_relaxed)) return;
    requested_.store(false, std::memory_order_relaxed);
    seconds = requestSeconds_;
  }
  runStep(seconds);
  std::lock_guard<std::mutex> lock(mutex_);
  done_.store(true, std::memory_order_release);
}

void SceneImpl::workerLoop() {
  for (;;) {
    float seconds = 0.0f;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return requested_.load(std::memory_order_relaxed) || quit_; });
      if (quit_) return;
      requested_.store(false, std::memory_order_relaxed);
      seconds = requestSeconds_;
    }
    runStep(seconds);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_.store(true, std::memory_order_release);
    }
    finished_.notify_all();
  }
}

// Fixed method: whole sub-steps of maxTimestep from an accumulator, at most maxIter per
// call; what the cap leaves over is dropped rather than carried into a spiral. Variable
// method: the call's time in equal parts no longer than maxTimestep.
int SceneImpl::subStepCount(float seconds, float& subStepSeconds) {
  const double h = desc_.maxTimestep;
  const int maxIter = int(std::min<uint32_t>(desc_.maxIter, 1024));
  if (desc_.timeStepMethod == NX_TIMESTEP_VARIABLE) {
    if (seconds <= 0.0f) return 0;
    const int n = std::clamp(int(std::ceil(seconds / h - 1e-4)), 1, maxIter);
    subStepSeconds = float(std::min(double(seconds) / n, h));
    return n;
  }
  subStepSeconds = float(h);
  accumulator_ += seconds;
  int n = 0;
  while (n < maxIter && accumulator_ >= h * (1.0 - 1e-4)) {
    ++n;
    accumulator_ -= h;
  }
  // Below zero only by rounding; at the cap whatever is left is dropped.
  if (accumulator_ < 0.0 || accumulator_ >= h * (1.0 - 1e-4)) accumulator_ = 0.0;
  return n;
}

void SceneImpl::runStep(float seconds) {
  float h = 0.0f;
  const int n = subStepCount(seconds, h);
  for (int i = 0; i < n; ++i) subStep(h);
  for (ActorImpl* actor : simActors_) actor->clearPendingForce();
}

// Forces and wheels act on the bodies before each sub-step, so the wheels see every
// sub-step's state; Bullet then runs exactly one step of its own.
void SceneImpl::subStep(float seconds) {
  for (ActorImpl* actor : simActors_) actor->beforeSubStep(seconds);
  for (ActorImpl* actor : simActors_)
    if (actor->hasWheels()) actor->updateWheels(seconds);
  world_->stepSimulation(seconds, 0, seconds);
}

}  // namespace nxbullet
