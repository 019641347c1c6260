#pragma once

// How the sound server's mixer names the player: the application name "Lumbra" and the program
// icon's name. Set as environment variables, which SDL reads as its hints and the PulseAudio
// client library as properties of the connection; values the user has set are kept. Call before
// any thread starts.
namespace audioidentity {

void Announce();

} // namespace audioidentity
