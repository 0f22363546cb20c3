#pragma once
// The layout pass: every layout group of every enabled canvas, deepest first.
namespace Engine {

class LayoutSystem {
 public:
  static void Run();
};

}  // namespace Engine
