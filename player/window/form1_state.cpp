// The viewer's state between runs: the channel watched last on this channel
// list (played again when the list still has it), the favourites, and the
// audio language chosen per channel. The state file is the only file the
// player writes; it is saved on every change, so a crash keeps the last one.
#include "player/window/form1.h"

#include <algorithm>

namespace player {

void Form1::LoadViewerState() {
  stateFile_ = std::make_unique<StateFile>(StateFile::DefaultPath());
  state_ = stateFile_->Load();
}

void Form1::SaveViewerState() {
  if (stateFile_) stateFile_->Save(state_);
}

void Form1::RememberChannel(const std::string& address) {
  if (!IsKeepableAddress(address)) return;
  ListState& list = state_.TouchList(channelListAddress_);
  if (list.lastChannel == address) return;
  list.lastChannel = address;
  audioApplied_ = false;
  SaveViewerState();
}

bool Form1::IsFavourite(const std::string& address) const {
  return FavouriteSet().count(address) != 0;
}

std::set<std::string> Form1::FavouriteSet() const {
  for (const auto& [list, kept] : state_.lists) {
    if (list == channelListAddress_) return {kept.favourites.begin(), kept.favourites.end()};
  }
  return {};
}

void Form1::ToggleFavourite() {
  if (currentChannel_.empty() || !IsKeepableAddress(currentChannel_)) {
    ShowNote("Choose a channel first");
    return;
  }
  ListState& list = state_.TouchList(channelListAddress_);
  auto& favourites = list.favourites;
  const auto found = std::find(favourites.begin(), favourites.end(), currentChannel_);
  const bool added = found == favourites.end();
  if (added) {
    favourites.push_back(currentChannel_);
  } else {
    favourites.erase(found);
  }
  SaveViewerState();
  channelList_->SetFavourites(FavouriteSet());
  WindowsMediaPlayer1->SetFavourite(added);
  Emit("favourite", (added ? "on " : "off ") + currentChannel_);
  ShowNote(added ? "\u2605 Added to favourites" : "Removed from favourites");
}

void Form1::ToggleFavouritesOnly() {
  favouritesOnly_ = !favouritesOnly_;
  ShowNote(favouritesOnly_ ? "Zapping through favourites" : "Zapping through all channels");
}

void Form1::ResumeLastChannel() {
  // Once per run, before anything else was chosen, and only on the list it was watched on.
  if (!resume_ || resumed_ || !currentChannel_.empty()) return;
  const ListState* list = state_.List(channelListAddress_);
  if (list == nullptr || list->lastChannel.empty()) return;
  if (!channelList_->Model().IndexOfAddress(list->lastChannel)) return;
  resumed_ = true;
  Emit("resume", list->lastChannel);
  Tune(list->lastChannel);
}

void Form1::RememberAudioLanguage(const TrackList& tracks) {
  if (currentChannel_.empty() || tracks.audio.empty()) return;
  if (!audioApplied_) {
    // The first track list of a channel: the language chosen for it before.
    audioApplied_ = true;
    const std::string language = state_.AudioLanguage(currentChannel_);
    if (language.empty()) return;
    for (const Track& track : tracks.audio) {
      if (track.language == language && track.index != tracks.currentAudio) {
        WindowsMediaPlayer1->SelectTrack(TrackKind::kAudio, track.index);
        return;
      }
    }
  }
}

void Form1::ChooseNextAudioTrack() {
  ShowNote(WindowsMediaPlayer1->NextAudioTrack());
  KeepAudioLanguage();
}

void Form1::KeepAudioLanguage() {
  const TrackList& tracks = WindowsMediaPlayer1->Tracks();
  if (tracks.currentAudio < 0 || tracks.currentAudio >= static_cast<int>(tracks.audio.size())) {
    return;
  }
  const std::string& language = tracks.audio[static_cast<size_t>(tracks.currentAudio)].language;
  if (language.empty() || !IsKeepableLanguage(language)) return;
  state_.SetAudioLanguage(currentChannel_, language);
  SaveViewerState();
}

}  // namespace player
