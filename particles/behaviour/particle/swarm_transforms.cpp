/*
 * Moves the particles of a swarm and of a flow, one step of dt for each Apply call. The swarm
 * transform carries velocity and acceleration from step to step, aims at a fresh random velocity
 * or back at the shape's centre, and integrates the position from them. The flow transform keeps
 * no motion of its own and works out its velocity anew each step from its two stored random
 * numbers and the current parameters. Both write position and velocity straight into the particle.
 */
#include "particles/behaviour/particle/swarm_transforms.h"

#include <cmath>

#include "core/crt_rand.h"
#include "core/math/angles.h"
#include "platform/math/d3dx_math.h"

D3DXVECTOR3 RandomFlyVelocity() {
  const D3DXVECTOR3 v(75.0f + 25.0f * crt_rand_unit(), 0.0f, 0.0f);
  D3DXMATRIX turn;
  D3DXMatrixRotationZ(&turn, DegreesToRadiansFactor(-(360.0f * crt_rand_unit())));
  D3DXVECTOR3 out;
  D3DXVec3TransformCoord(&out, &v, &turn);
  return out;
}

float PtclTr_RandomFly::DrawRetargetTime(const RandomFlyPrm& fly) {
  const float r = fly.retargetRate.Scaled();
  // With r = 2 the wait is 0.25 s plus up to 0.5 s.
  return 0.5f / r + crt_rand_unit() * (1.5f / r - 0.5f / r);
}

bool PtclTr_RandomFly::Apply(float dt, ParticleRecord* p) {
  const float travel = fly->travelTime.Scaled();
  const bool in = shape == nullptr || shape->Contains(p->Position());
  if (!in) {
    const bool still = acceleration.x == 0.0f && acceleration.y == 0.0f && acceleration.z == 0.0f;
    // Steers home only on the step that leaves the shape or once the last acceleration has run
    // out, so a turn under way is not restarted each step.
    if (inside || still) {
      D3DXVECTOR3 centre(0, 0, 0);
      shape->GetCenter(&centre);
      const D3DXVECTOR3 home = centre - p->Position();
      D3DXVECTOR3 u;
      D3DXVec3Normalize(&u, &home);
      // The constant acceleration that reaches 100 units per second towards the centre after
      // `travel` seconds: from rest with travel 2 it is 50.
      acceleration = (u * 100.0f - velocity) / travel;
      accelerationTime = travel;
    }
    inside = false;
  } else {
    inside = true;
  }
  retargetTime -= dt;
  if (retargetTime < 0.0f) {
    retargetTime = DrawRetargetTime(*fly);
    if (inside) {
      acceleration = (RandomFlyVelocity() - velocity) / travel;
      accelerationTime = travel;
    }
  }
  accelerationTime -= dt;
  if (accelerationTime < 0.0f) {
    accelerationTime = 0.0f;
    acceleration = D3DXVECTOR3(0, 0, 0);
  }
  const float speed = fly->speed.Scaled();
  const float half = 0.5f * dt * dt;
  D3DXVECTOR3& at = p->Position();
  // Uses the velocity from before this step, so the update of `velocity` must stay below. The
  // speed factor scales the path only, not the stored velocity.
  at.x += (velocity.x * dt + acceleration.x * half) * speed;
  at.y += (velocity.y * dt + acceleration.y * half) * speed * fly->vertical.Scaled();
  at.z += (velocity.z * dt + acceleration.z * half) * speed;
  p->Velocity() = velocity;
  velocity += acceleration * dt;
  D3DXVec3Normalize(&p->vectors[ParticleRecord::kDirection], &velocity);
  return true;
}

bool PtclTr_Flow::Apply(float dt, ParticleRecord* p) {
  const float theta = (scatterRandom - 0.5f) * kTwoPi * flow->scatter.Scaled();
  const D3DXVECTOR3 across(std::cos(theta), -std::sin(theta), 0.0f);
  D3DXVECTOR3 d;
  D3DXVec3TransformCoord(&d, &across, &flow->direction.Matrix());
  const float s = flow->speed.Factor(speedRandom);
  p->Velocity() = d * s;
  p->Position() += p->Velocity() * dt;
  if (shape != nullptr && !shape->Contains(p->Position())) {
    D3DXVECTOR3& surface = p->vectors[ParticleRecord::kSurface];
    float uv[2] = {surface.x, surface.y};
    shape->RandomPoint(&p->Position(), uv);
    surface.x = uv[0];
    surface.y = uv[1];
    // A copy, because ClipRay writes its result over the position the ray starts from.
    const D3DXVECTOR3 from = p->Position();
    shape->ClipRay(from, -d, &p->Position());
  }
  return true;
}
