#pragma once
// The scene clips' own behaviours, bound to their class names as frame actions.
#include <string>

namespace clips {

// Registers every clip behaviour with scene::frameActions(). Safe to call again.
void registerClipBehaviours();

// Class names of the scene clips that carry behaviours.
namespace cls {
inline const std::string anchoredStar = "별_2";
inline const std::string wanderingStar = "별_안커지는별_47";
inline const std::string starSpinEffect = "별스핀효과_5";
inline const std::string whiteSpinStar = "스핀기본흰별_6";
inline const std::string shootingStar = "별똥별_40";
inline const std::string starBurst = "별터짐_43";
inline const std::string santa = "산타_133";
inline const std::string reindeer = "루돌프_135";
inline const std::string flakeBurst = "심볼59_233";
inline const std::string snowRipple = "눈물결파동복사본_373";
inline const std::string river = "파도모음_빨리나오는버전복사본_77";
inline const std::string floatingIce = "물개떠다니는얼음_98";
inline const std::string letterEnvelope = "편지봉투메인_19_238";
inline const std::string letterOpening = "편지봉투_열리는모션_206";
// Art helpers: a one-shot animation that rests at frame 1, and a sound clip whose
// sounds sit on even frames with a resting frame after each.
inline const std::string playOnce = "한번재생";
inline const std::string soundClip = "소리재생";
inline const std::string noticeStrip = "notice_strip";
}  // namespace cls

}  // namespace clips
