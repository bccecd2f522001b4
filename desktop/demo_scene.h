#pragma once

/// Boots the stand-in demo: registers its application and runs it, which builds a small
/// scene (background, a pulsing button that logs when pressed, a label, a particle effect
/// when the asset pack has one, a node moving back and forth, a dot that follows a drag).
/// Like every boot function of the runner, it is called once the engine, its render view
/// and its audio exist. Returns what launching returned.
bool bootDemo();
