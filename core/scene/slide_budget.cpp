#include "core/scene/slide_budget.h"

#include <algorithm>
#include <utility>

namespace {

// The budget of the slide whose objects are made on this thread; null outside a scope.
thread_local std::shared_ptr<SlideBudget> slideBudget;

}  // namespace

SlideBudgetScope::SlideBudgetScope(std::shared_ptr<SlideBudget> budget)
    : previous_(std::exchange(slideBudget, std::move(budget))) {}

SlideBudgetScope::~SlideBudgetScope() {
  slideBudget = std::move(previous_);
}

std::shared_ptr<SlideBudget> CurrentSlideBudget() {
  return slideBudget;
}

uint64_t BudgetShare::Fit(uint64_t wanted, uint64_t each) const {
  if (!budget_ || each == 0) return wanted;
  return std::min(wanted, (budget_->Room() + bytes_) / each);
}

void BudgetShare::Hold(uint64_t bytes) {
  if (budget_) {
    budget_->Give(bytes_);
    budget_->Take(bytes);
  }
  bytes_ = bytes;
}
