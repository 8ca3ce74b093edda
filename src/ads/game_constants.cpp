/*
 * Claims GameConstants::Instance when the flags object is created and releases it on destruction.
 */
#include "ads/game_constants.hpp"

#include "platform/singleton.hpp"

namespace tvremote {

GameConstants::~GameConstants() {
  release_instance(Instance, this);
}

void GameConstants::on_create() {
  claim_instance(Instance, this);
}

}  // namespace tvremote
