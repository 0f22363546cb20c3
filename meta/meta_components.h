#pragma once
// The goals' components and window classes, registered once at start-up.
namespace Scripts {
void RegisterMetaComponents();
}
