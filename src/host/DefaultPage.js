// The camera's live page as it drives the control: it reports the control's version, hands over the
// stream settings and opens the control once the control signals that it is ready (event 1).
console.log('ZelkLivePlayer ' + player.GetStrVersion() + ' (interface ' + player.intversion + ')');
player.SetMaxStreamCounts(1);
player.SetRtspMode(1, 1);
player.ZelkLivePlayerCommand.connect(function (command) {
    if (command === 1) {
        player.Open();
    } else if (command === 0) {
        console.log('logged out');
    } else if (command === 2) {
        console.log('the camera address changed');
    }
});
